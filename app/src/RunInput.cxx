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
   bool takesSurplus = false;
   std::string fault; // why the family cannot take a section at all
};

FamilyLayout LayoutOf(TKaEvent &event, int id, const char *section, bool takesSurplus, const std::string &folder)
{
   FamilyLayout layout;
   layout.id = id;
   layout.section = section;
   layout.takesSurplus = takesSurplus;
   TKaDetFamily *family = event.GetFamily(id);
   if (!family) {
      layout.fault = "the set-up " + folder + " has no family " + std::to_string(id);
      return layout;
   }
   const int detectors = family->GetNDetectors();
   std::vector<bool> seen(detectors + 1, false);
   family->ResetDetectorIterator();
   while (TKaDetector *det = family->GetNextDetector()) {
      int detID = det->GetDetID();
      if (detID < 1 || detID > detectors || seen[detID]) {
         layout.fault = "the set-up " + folder + " numbers the detectors of family " + std::to_string(id) +
                        " other than 1 to " + std::to_string(detectors);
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
   return layout;
}

// Empty when the family takes a section of `values` values, else the reason. A
// surplus the reader stores in a detector of its own counts from then on.
std::string Take(FamilyLayout &layout, long long values)
{
   if (values <= 0)
      return "";
   if (layout.fault.empty()) {
      switch (KaRawRecord::SectionFit(layout.channels, values, layout.takesSurplus)) {
      case KaRawRecord::kFills: return "";
      case KaRawRecord::kSurplus: layout.channels = values; return "";
      case KaRawRecord::kMismatch: break;
      }
   }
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
      firstRun = header[KaRawRecord::kRun];
   ++records;
   int type = header[KaRawRecord::kDataType];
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
   // The ADC values beyond the silicon geometry are the one surplus the reader takes.
   FamilyLayout sarn = LayoutOf(*fEvent, TKaSarnFamily::kFamID, "ADC", true, setupFolder);
   FamilyLayout tele = LayoutOf(*fEvent, TKaTeleFamily::kFamID, "VA1", false, setupFolder);
   FamilyLayout rk53 = LayoutOf(*fEvent, TKaRK53Family::kFamID, "RK53", false, setupFolder);
   RawHeader header;
   while (scanner.Next(header, error)) {
      fFacts.Count(header);
      if (header[KaRawRecord::kDataType] == KaRawRecord::kError)
         continue;
      std::string why = Take(sarn, header[KaRawRecord::kNADC]);
      if (why.empty())
         why = Take(tele, KaRawRecord::VA1Values(header[KaRawRecord::kNVA1]));
      if (why.empty())
         why = Take(rk53, header[KaRawRecord::kBytesRK53]);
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
