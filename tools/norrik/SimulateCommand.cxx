// norrik simulate: a simulated run written as a raw event file.
#include "Command.h"
#include "CommonOptions.h"
#include "RunSimulator.h"
#include "SetupFolder.h"

namespace {

class SimulateCommand : public norrik::Command {
public:
   const char *Name() const override { return "simulate"; }
   const char *Summary() const override { return "simulate a pedestal or signal run into a raw event file"; }
   int Run(const std::vector<std::string> &args) override
   {
      norrik::RunSimulation sim;
      sim.setupFolder = norrik::SetupFolder::Default();
      std::string type = "signal";
      long long records = sim.records, errors = 0, run = sim.run, date = sim.date, time = sim.time;
      long long tracks = sim.tracks, rate = sim.rate;
      norrik::Options options(
         Name(), "OUTFILE",
         "Writes a run of the 1997 data acquisition for the set-up to OUTFILE. Every channel\n"
         "has a pedestal of its own, the same in every run of the set-up, and Gaussian noise.\n"
         "A signal run's records carry straight tracks through the planes, each leaving a\n"
         "Landau-distributed charge on the pad or strip it crosses. Headers carry run, event,\n"
         "date, time, data type and the section counts. The same options and seed give the\n"
         "same file. OUTFILE appears only when complete.");
      options.AddArgument("OUTFILE", "raw event file to write", &sim.outputFile);
      options.SetRequiredArguments(1);
      norrik::AddSetupOption(options, &sim.setupFolder);
      options.AddChoice("type", {"pedestal", "signal"}, "data type of the run (default: signal)", &type);
      options.AddInt("records", "records of that data type (default: 100)", 1, 100000000, &records);
      options.AddInt("error-records", "error records spread over the run (default: 0)", 0, 100000000, &errors);
      options.AddInt("run", "run number (default: 1)", 0, 2147483647, &run);
      options.AddUInt64("seed", "seed of the run's random numbers (default: 1)", &sim.seed);
      options.AddInt("date", "date of the first record, YYYYMMDD (default: 19970612)", 19000101, 99991231, &date);
      options.AddInt("time", "time of the first record, HHMMSS (default: 090000)", 0, 235959, &time);
      options.AddInt("tracks", "tracks per signal record (default: 1)", 0, 1000, &tracks);
      options.AddInt("rate", "records per second of the header clock (default: 10)", 1, 1000000, &rate);
      norrik::Options::Outcome outcome = options.Parse(args);
      if (outcome != norrik::Options::kRun)
         return norrik::Options::ExitStatus(outcome);
      if (!norrik::IsValidDate(date)) {
         options.Fail("invalid date " + std::to_string(date) + " (YYYYMMDD)");
         return 2;
      }
      if (!norrik::IsValidTime(time)) {
         options.Fail("invalid time " + std::to_string(time) + " (HHMMSS)");
         return 2;
      }
      sim.kind = type == "pedestal" ? norrik::RunSimulation::kPedestalRun : norrik::RunSimulation::kSignalRun;
      sim.records = records;
      sim.errorRecords = errors;
      sim.run = static_cast<int>(run);
      sim.date = static_cast<int>(date);
      sim.time = static_cast<int>(time);
      sim.tracks = static_cast<int>(tracks);
      sim.rate = static_cast<int>(rate);
      return norrik::RunJob(options, sim, stdout);
   }
};

NORRIK_REGISTER_COMMAND(SimulateCommand);

} // namespace
