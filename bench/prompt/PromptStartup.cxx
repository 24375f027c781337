// Start-up of the prompt: `norrik prompt -l` ending at once (".q" on its
// input) against `norrik --help`, the same program without the interpreter,
// measured here in the same run. Prints the median of each and their ratio.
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
   const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
   const std::string norrik = argc > 2 ? argv[2] : NORRIK_PROGRAM;
   const double baseline = MedianSeconds("'" + norrik + "' --help > /dev/null", runs);
   const double prompt = MedianSeconds("echo .q | '" + norrik + "' prompt -l > /dev/null", runs);
   std::printf("program start (norrik --help)      %8.3f s\n", baseline);
   std::printf("prompt ready and quit              %8.3f s   ratio %.1f\n", prompt, prompt / baseline);
   std::printf("prompt start-up beyond the program %8.3f s   (aim: under 2 s)\n", prompt - baseline);
   return 0;
}
