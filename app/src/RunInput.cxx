#include "RunInput.h"

#include "Progress.h"
#include "SetupFolder.h"

#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"
#include "TKaRK53Fam.h"
#include "TKaSarnFamily.h"
#include "TKaTeleFamily.h"
#include "TKaTestData.h"

#include <vector>

namespace norrik {

namespace {

// How one family takes the values of its section of a record.
struct FamilyLayout {
   int id = 0;
   const char *section = "";
   long long channels = 0; // over all detectors
   int detectors = 0;
   bool onlyDetectorOne = false;
   std::string fault; // why the family cannot take a section at all
};

FamilyLayout LayoutOf(TKaEvent &event, int id, const char *section, const std::string &folder)
{
   FamilyLayout layout;
   layout.id = id;
   layout.section = section;
   TKaDetFamily *family = event.GetFamily(id);
   if (!family) {
      layout.fault = "the set-up " + folder + " has no family " + std::to_string(id);
      return layout;
   }
   layout.detectors = family->GetNDetectors();
   std::vector<bool> seen(layout.detectors + 1, false);
   family->ResetDetectorIterator();
   while (TKaDetector *det = family->GetNextDetector()) {
      int detID = det->GetDetID();
      if (detID < 1 || detID > layout.detectors || seen[detID]) {
         layout.fault = "the set-up " + folder + " numbers the detectors of family " + std::to_string(id) +
                        " other than 1 to " + std::to_string(layout.detectors);
         return layout;
      }
      seen[detID] = true;
      if (!det->GetRawData()) {
         layout.fault = "the set-up " + folder + " places detector " + std::to_string(detID) + " of family " +
                        std::to_string(id) + " without describing its pads";
         return layout;
      }
      layout.channels += det->GetNChannels();
   }
   layout.onlyDetectorOne = layout.detectors == 1;
   return layout;
}

// Empty when the family takes a section of `values` values, else the reason.
std::string Mismatch(const FamilyLayout &layout, long long values, bool surplusAllowed)
{
   const bool fits = layout.fault.empty() && (values == layout.channels || (surplusAllowed &&
                                                   values > layout.channels && layout.onlyDetectorOne));
   if (values <= 0 || fits)
      return "";
   std::string holds = "holds " + std::to_string(values) + " " + layout.section + " values";
   if (!layout.fault.empty())
      return holds + ", but " + layout.fault;
   return holds + ", the set-up's family " + std::to_string(layout.id) + " has " +
          std::to_string(layout.channels) + " channels";
}

} // namespace

void RawFacts::Count(const RawHeader &header)
{
   if (records == 0)
      firstRun = header[RawRecord::kRun];
   ++records;
   int type = header[RawRecord::kDataType];
   ++byType[type >= 1 && type <= 4 ? type : 0];
}

const char *RawFacts::TypeName(int type)
{
   static const char *const names[5] = {"other", "signal", "pedestal", "calibration", "error"};
   return type >= 0 && type <= 4 ? names[type] : names[0];
}

RunInput::RunInput() = default;
RunInput::~RunInput() = default;

bool RunInput::Prepare(const std::string &setupFolder, const std::string &rawFile, std::string &error)
{
   RawScanner scanner;
   if (!scanner.Open(rawFile, error))
      return false;
   fEvent = SetupFolder(setupFolder).Build(error);
   if (!fEvent)
      return false;
   fRawFile = rawFile;
   FamilyLayout sarn = LayoutOf(*fEvent, TKaSarnFamily::kFamID, "ADC", setupFolder);
   const FamilyLayout tele = LayoutOf(*fEvent, TKaTeleFamily::kFamID, "VA1", setupFolder);
   const FamilyLayout rk53 = LayoutOf(*fEvent, TKaRK53Family::kFamID, "RK53", setupFolder);
   RawHeader header;
   while (scanner.Next(header, error)) {
      fFacts.Count(header);
      if (header[RawRecord::kDataType] == RawRecord::kError)
         continue;
      std::string why = Mismatch(sarn, header[RawRecord::kNADC], true);
      if (why.empty() && header[RawRecord::kNADC] > sarn.channels) {
         // The reader adds a detector for the surplus ADC values, once.
         sarn.channels = header[RawRecord::kNADC];
         sarn.onlyDetectorOne = false;
      }
      if (why.empty())
         why = Mismatch(tele, 128LL * header[RawRecord::kNVA1], false);
      if (why.empty())
         why = Mismatch(rk53, header[RawRecord::kBytesRK53], false);
      if (!why.empty()) {
         error = rawFile + ": record " + std::to_string(fFacts.records) + " " + why;
         return false;
      }
   }
   if (!error.empty())
      return false;
   if (fFacts.records == 0) {
      error = rawFile + ": holds no records";
      return false;
   }
   return true;
}

bool RunInput::ReadAll(const std::function<void(TKaEvent &)> &visit, const char *progressLabel,
                       long long &records, std::string &error)
{
   Progress progress(progressLabel, fFacts.records);
   TKaTestData reader(fRawFile.data());
   records = 0;
   while (!reader.IsEOF()) {
      if (!reader.GetNextEvent(fEvent.get()) && !reader.IsOpen())
         break;
      visit(*fEvent);
      progress.Update(++records);
   }
   if (records == fFacts.records)
      return true;
   error = fRawFile + ": the reader stopped after " + std::to_string(records) + " of " +
           std::to_string(fFacts.records) + " records";
   return false;
}

} // namespace norrik
