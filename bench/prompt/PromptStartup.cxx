// Start-up of the prompt: the time to the first evaluated line (`norrik -l`
// running "1" from its input, then ending), with the declarations precompiled
// and with them parsed at start-up (NORRIK_PROMPT_PCH=0), against `norrik
// --help`, the same program without the interpreter, all measured in this run.
// Prints the median of each and their ratios.
//
//   bench_prompt_startup [RUNS] [NORRIK]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double MedianSeconds(const std::string &command, int runs)
{
   std::vector<double> times;
   for (int i = 0; i < runs; i++) {
      const auto start = std::chrono::steady_clock::now();
      if (std::system(command.c_str()) != 0) {
         std::fprintf(stderr, "bench_prompt_startup: '%s' failed\n", command.c_str());
         std::exit(1);
      }
      times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
   }
   std::sort(times.begin(), times.end());
   return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
   const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
   const std::string norrik = argc > 2 ? argv[2] : NORRIK_PROGRAM;
   auto firstLine = [&](const char *environment) { return "echo 1 | " + std::string(environment) + " '" + norrik + "' -l > /dev/null"; };
   const double program = MedianSeconds("'" + norrik + "' --help > /dev/null", runs);
   const double precompiled = MedianSeconds(firstLine(""), runs);
   const double parsed = MedianSeconds(firstLine("NORRIK_PROMPT_PCH=0"), runs);
   std::printf("program start (norrik --help)             %7.3f s\n", program);
   std::printf("first line, headers parsed at start-up    %7.3f s\n", parsed);
   std::printf("first line, headers precompiled           %7.3f s   %.2f of parsed (aim: under 0.15 s)\n",
               precompiled, precompiled / parsed);
   return 0;
}
