/*
 * Decodes a raw file record by record into a TKaEvent. GetNextEvent lets ReadHeader fill fWords,
 * copies header words into the event, then passes each non-empty data section to ReadSection; the
 * numbers come through GetInt. All of them move the one stream position, so a section's bytes are
 * consumed even when its values are dropped.
 */
#include "NaiveReader.h"

#include "TKaDetFamily.h"
#include "TKaDetector.h"
#include "TKaEvent.h"

NaiveReader::NaiveReader(const std::string &path) : fFile(path, std::ios::in | std::ios::binary)
{
   fFile.seekg(0, std::ios::end);
   fEndofFile = fFile.tellg();
   fFile.seekg(0, std::ios::beg);
}

int NaiveReader::GetInt(int size)
{
   unsigned value = 0;
   for (int i = 0; i < size; ++i) {
      char c = 0;
      fFile.get(c);
      // Most significant byte first: 0x07 then 0xCD gives 7 * 256 + 205 = 1997.
      value = value * 256 + (unsigned char)c;
   }
   return int(value);
}

bool NaiveReader::ReadHeader()
{
   for (int &word : fWords)
      word = GetInt(4);
   if (!fFile.good()) {
      fEOF = fFile.eof();
      return false;
   }
   const std::streampos position = fFile.tellg();
   fNextEvent = position + std::streamoff(fWords[7] - 80);
   if (fNextEvent >= fEndofFile) {
      fEOF = true;
      return true;
   }
   // The stream stands 80 bytes into this record, so skipping length - 4 lands on byte 76 of the
   // next one, its last header word.
   fFile.seekg(fWords[7] - 4, std::ios::cur);
   const int nextKey = GetInt(4);
   fFile.seekg(position);
   return nextKey == 1997;
}

void NaiveReader::ReadSection(TKaEvent *event, TKaDetFamily *family, long long length, int width, bool fits)
{
   if (!fits) {
      for (long long i = 0; i < length; ++i)
         GetInt(width);
      return;
   }
   for (int id = 1; id <= family->GetNDetectors(); ++id) {
      TKaDetector *det = family->GetDetector(id);
      const int n = det->GetNChannels();
      Short_t *values = new Short_t[n];
      for (int i = 0; i < n; ++i)
         values[i] = Short_t(GetInt(width));
      det->SetRawData(values);
      delete[] values;
      det->SetEventPointer(event);
   }
}

bool NaiveReader::GetNextEvent(TKaEvent *event)
{
   if (!fFile.good())
      return false;
   event->DropAllHits();
   if (!ReadHeader())
      return false;
   event->SetSoftware(fWords[0]);
   event->SetEvent(fWords[2]);
   event->SetRun(fWords[1]);
   event->SetDate(fWords[3]);
   event->SetTime(fWords[4]);
   event->SetDataType(TKaEvent_t(fWords[5]));
   if (event->GetDataType() == kerror) {
      fFile.seekg(fNextEvent);
      return true;
   }
   // Family ID, number of values, bytes per value, in file order; 128LL keeps the product in 64
   // bits.
   const long long sections[3][3] = {
      {5, fWords[11], 2}, {7, 128LL * fWords[8], 1}, {12, fWords[14], 1}};
   for (int s = 0; s < 3; ++s) {
      if (s == 1)
         for (int i = 0; i < fWords[13]; ++i)
            GetInt(2);
      const long long length = sections[s][1];
      if (length <= 0)
         continue;
      TKaDetFamily *family = event->GetFamily(int(sections[s][0]));
      long long geometry = 0;
      family->ResetDetectorIterator();
      while (TKaDetector *det = family->GetNextDetector())
         geometry += det->GetNChannels();
      ReadSection(event, family, length, int(sections[s][2]), geometry == length);
   }
   // False unless the sections ended exactly where the next record starts; that ends the caller's
   // loop.
   return fFile.tellg() == fNextEvent;
}
