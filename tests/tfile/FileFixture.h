/*
 * Loads whole files into byte vectors, writes changed copies back, and reads or patches big-endian
 * integers at a given position. The integer helpers index with at(), so a position past the end
 * throws instead of touching memory outside the vector.
 */
#ifndef NORRIK_TESTS_TFILE_FILEFIXTURE_H
#define NORRIK_TESTS_TFILE_FILEFIXTURE_H

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

// Runs each test in a fresh temporary folder, with helpers to look at the bytes of a file.
class FileFixture : public testing::Test {
protected:
   // The order of these three members matters: fDir takes its path from fScratch and fInside takes
   // fDir, and destruction runs in reverse, so fInside ends before fScratch.
   KaTesting::ScratchFolder fScratch{"tfile"};
   std::string fDir = fScratch.Path();
   KaTesting::WorkingFolder fInside{fDir};

   static std::vector<unsigned char> Bytes(const std::string &path)
   {
      std::ifstream in(path, std::ios::binary);
      return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
   }

   static void Save(const std::string &path, const std::vector<unsigned char> &bytes)
   {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
   }

   // Most significant byte first: 00 00 04 EB gives 1259.
   static uint32_t U32(const std::vector<unsigned char> &b, size_t pos)
   {
      return (uint32_t)b.at(pos) << 24 | (uint32_t)b.at(pos + 1) << 16 | (uint32_t)b.at(pos + 2) << 8 | b.at(pos + 3);
   }

   static void PutU32(std::vector<unsigned char> &b, size_t pos, uint32_t v)
   {
      for (int i = 0; i < 4; i++) b.at(pos + i) = (unsigned char)(v >> (24 - 8 * i));
   }

   static uint16_t U16(const std::vector<unsigned char> &b, size_t pos)
   {
      return (uint16_t)(b.at(pos) << 8 | b.at(pos + 1));
   }

   static bool Exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

   // Names in the test folder other than "." and "..".
   std::vector<std::string> Entries() const;
};

#endif
