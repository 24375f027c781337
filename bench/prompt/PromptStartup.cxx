// Start-up of the prompt: the time to the first evaluated line (`norrik -l`
// running "1" from its input, then ending), with the declarations precompiled
// and with them parsed at start-up (NORRIK_PROMPT_PCH=0), against `norrik
// --help`, the same program without the interpreter, all measured in this run.
// Given a second program (another build, or an installed tree), its first line
// is measured beside this one's. The commands take turns, so that a change in
// the machine's load falls on all of them; prints the median of each and ratios.
//
//   bench_prompt_startup [RUNS] [NORRIK] [BASELINE-NORRIK]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double Seconds(const std::string &command)
{
   const auto start = std::chrono::steady_clock::now();
   if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "bench_prompt_startup: '%s' failed\n", command.c_str());
      std::exit(1);
   }
   return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of each command, run in turns.
std::vector<double> MedianSeconds(const std::vector<std::string> &commands, int runs)
{
   std::vector<std::vector<double>> times(commands.size());
   for (int i = 0; i < runs; i++)
      for (size_t c = 0; c < commands.size(); c++) times[c].push_back(Seconds(commands[c]));
   std::vector<double> medians;
   for (std::vector<double> &t : times) {
      std::sort(t.begin(), t.end());
      medians.push_back(t[t.size() / 2]);
   }
   return medians;
}

std::string FirstLine(const std::string &norrik, const char *environment)
{
   return "echo 1 | " + std::string(environment) + " '" + norrik + "' -l > /dev/null";
}

} // namespace

int main(int argc, char **argv)
{
   const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
   const std::string norrik = argc > 2 ? argv[2] : NORRIK_PROGRAM;
   const std::string baseline = argc > 3 ? argv[3] : "";
   std::vector<std::string> commands = {"'" + norrik + "' --help > /dev/null", FirstLine(norrik, ""),
                                        FirstLine(norrik, "NORRIK_PROMPT_PCH=0")};
   if (!baseline.empty()) commands.push_back(FirstLine(baseline, ""));
   const std::vector<double> t = MedianSeconds(commands, runs);
   const double program = t[0], precompiled = t[1], parsed = t[2];
   std::printf("program start (norrik --help)             %7.3f s\n", program);
   std::printf("first line, headers parsed at start-up    %7.3f s\n", parsed);
   std::printf("first line, headers precompiled           %7.3f s   %.2f of parsed (aim: under 0.15 s)\n",
               precompiled, precompiled / parsed);
   if (!baseline.empty())
      std::printf("first line, baseline program             %7.3f s   this one takes %.2f of it\n", t[3],
                  precompiled / t[3]);
   return 0;
}
