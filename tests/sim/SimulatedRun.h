#ifndef NORRIK_SIMULATEDRUN_H
#define NORRIK_SIMULATEDRUN_H

// A run simulated on the sample set-up with its truth kept in memory, and its
// raw values read back through the library's reader.

#include "RunSimulator.h"

#include <string>
#include <vector>

namespace simtest {

class MemoryTruth : public norrik::TruthSink {
public:
   void Begin(const norrik::RunTruth &run) override { this->run = run; }
   void Record(const norrik::RecordTruth &record) override { records.push_back(record); }
   bool Finish(std::string &) override { return true; }

   norrik::RunTruth run;
   std::vector<norrik::RecordTruth> records;
};

// The raw values of one record, per plane in the order of RunTruth::detectors.
using RecordValues = std::vector<std::vector<int>>;

struct SimulatedRun {
   MemoryTruth truth;
   std::vector<RecordValues> values;
};

// Simulates with the settings of sim (its output file and set-up are set
// here) and reads the run back; fails the test on an error.
void Simulate(norrik::RunSimulation sim, SimulatedRun &run);

} // namespace simtest

#endif
