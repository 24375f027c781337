/*
 * Builds the two inputs of a raw reader test, an event with a chosen geometry and a file of
 * records, and opens a reader on that file. A test usually writes records made by Record(), passes
 * the returned path to Reader(), and reads into an event from MakeEvent(). The channel counts of
 * the event should suit the sections of the records, as nothing here compares them.
 */
#include "RawTestSupport.h"

#include "TKaRK53Fam.h"
#include "TKaSarnDetector.h"
#include "TKaSarnFamily.h"
#include "TKaTeleDetector.h"
#include "TKaTeleFamily.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace rawtest {

// Takes the type ID from `family` and fills in IDs, data and pads before the family receives the
// detector. Returns the pointer it was given.
TKaDetector *AddDetector(TKaDetFamily *family, TKaDetector *det, int id, int nchan)
{
   det->SetDetID(id);
   det->SetDetTypeID(family->GetDetTypeID());
   det->SetupAllData(nchan, 0);
   for (int i = 0; i < nchan; ++i)
      det->AddPad(new TKaPad(), i);
   family->AddDetector(det);
   return det;
}

std::unique_ptr<TKaEvent> MakeEvent(const Geometry &geo)
{
   auto event = std::make_unique<TKaEvent>();
   if (!geo.silicon.empty()) {
      auto *family = new TKaSarnFamily();
      for (std::size_t i = 0; i < geo.silicon.size(); ++i)
         AddDetector(family, new TKaSarnDetector(), int(i + 1), geo.silicon[i]);
      event->AddFamily(family);
   }
   if (!geo.telescope.empty()) {
      auto *family = new TKaTeleFamily();
      for (std::size_t i = 0; i < geo.telescope.size(); ++i)
         AddDetector(family, new TKaTeleDetector(), int(i + 1), geo.telescope[i]);
      event->AddFamily(family);
   }
   if (!geo.rk53.empty()) {
      auto *family = new TKaRK53Family();
      for (std::size_t i = 0; i < geo.rk53.size(); ++i)
         AddDetector(family, new TKaDetector(), int(i + 1), geo.rk53[i]);
      event->AddFamily(family);
   }
   return event;
}

// Section values follow from the index, so tests can work them out: ADC counts from 1, TDC from
// 1000, VA1 repeats after 256 channels (two chips), and RK53 falls from 200 to 1 and starts again.
norrik::RawRecord Record(int adc, int tdc, int va1Chips, int rk53, int dataType)
{
   norrik::RawRecord rec;
   rec[rec.kDataType] = dataType;
   for (int i = 0; i < adc; ++i)
      rec.adc.push_back(std::uint16_t(i + 1));
   for (int i = 0; i < tdc; ++i)
      rec.tdc.push_back(std::uint16_t(1000 + i));
   for (int i = 0; i < va1Chips * 128; ++i)
      rec.va1.push_back(std::uint8_t(i % 256));
   for (int i = 0; i < rk53; ++i)
      rec.rk53.push_back(std::uint8_t(200 - i % 200));
   rec.FillCounts();
   return rec;
}

void MergeStdoutIntoStderr()
{
   // Text still buffered would otherwise come out on standard error after the switch.
   fflush(stdout);
   dup2(2, 1);
}

std::string RawFileTest::Path(const std::string &name) const
{
   return fDir + "/" + name;
}

std::string RawFileTest::Write(const std::string &name, const std::vector<norrik::RawRecord> &records)
{
   const std::string path = Path(name);
   EXPECT_TRUE(norrik::WriteRawFile(path, records));
   return path;
}

std::string RawFileTest::WriteBytes(const std::string &name, const std::string &bytes)
{
   const std::string path = Path(name);
   // The temporary stream closes at the end of the statement, so the bytes are in the file before
   // the path is returned.
   std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
   return path;
}

// `path` is taken by value because data() gives a writable buffer only on a string that is not
// const.
std::unique_ptr<TKaTestData> RawFileTest::Reader(std::string path)
{
   std::unique_ptr<TKaTestData> reader;
   Capture([&] { reader = std::make_unique<TKaTestData>(path.data()); });
   return reader;
}

} // namespace rawtest
