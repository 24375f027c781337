// norrik simulate: a simulated run written as a raw event file.
#include "Command.h"
#include "CommonOptions.h"
#include "RunSimulator.h"
#include "SetupFolder.h"

#include <map>

namespace {

// Run works in three stages: the options are parsed into sim and some local variables, the locals
// are then checked and converted, and the finished RunSimulation goes to RunJob. Nothing is
// simulated until every check has passed; a failed check gives one message and status 2.
class SimulateCommand : public norrik::Command {
public:
   const char *Name() const override { return "simulate"; }
   const char *Summary() const override { return "simulate a pedestal or signal run into a raw event file"; }
   int Run(const std::vector<std::string> &args) override
   {
      norrik::RunSimulation sim;
      sim.setupFolder = norrik::SetupFolder::Default();
      std::string type = "signal";
      // AddInt stores into a long long, so these settings pass through locals and are copied to
      // sim at the end. Starting them from sim's own values keeps its defaults when an option is
      // absent. A new integer option needs all three steps: local, AddInt and copy back.
      long long records = sim.records, errors = 0, run = sim.run, date = sim.date, time = sim.time;
      long long tracks = sim.tracks, rate = sim.rate;
      norrik::Options options(
         Name(), "OUTFILE",
         "Writes a run of the 1997 data acquisition for the set-up to OUTFILE. Every channel\n"
         "has a pedestal and a noise of its own, the same in every run of the set-up, and\n"
         "moves with the common mode of its readout chip (VA1 chips of 128 telescope strips,\n"
         "chips of 64 ring pads, the silicon pad detector as one group). A signal run's\n"
         "records carry tracks of the beam through the planes, scattered in each by the\n"
         "Highland formula, each leaving a Landau-distributed charge that a charge cloud\n"
         "shares between neighbouring strips or pads, plus cross-talk to the next strips.\n"
         "At normal incidence the charge is most probably 150 counts on sarn, 60 on tele,\n"
         "45 on rk53, with Landau widths of 15, 6 and 5 counts (TMath::Landau's location\n"
         "lies 0.22278 widths above the most probable value); it grows as 1/cos of the\n"
         "angle to the plane's normal.\n"
         "The planes may truly sit away from where the description files put them.\n"
         "SETTING is a value for every plane, overridden per family or plane, e.g.\n"
         "'0.99,tele=0.98,tele:2=0.9' (families sarn, tele, rk53 or 5, 7, 12); LIST names\n"
         "channels as FAMILY:DETECTOR:CHANNEL, comma-separated. Headers carry run, event,\n"
         "date, time, data type and the section counts. The same options and seed give the\n"
         "same file. OUTFILE appears only when complete.");
      options.AddArgument("OUTFILE", "raw event file to write", &sim.outputFile);
      options.SetRequiredArguments(1);
      norrik::AddSetupOption(options, &sim.setupFolder);
      options.AddChoice("type", {"pedestal", "signal"}, "data type of the run (default: signal)", &type);
      options.AddInt("records", "records of that data type (default: 100)", 1, 100000000, &records);
      options.AddInt("error-records", "error records spread over the run (default: 0)", 0, 100000000, &errors);
      // This bound is what allows the later cast to int: 2147483647 is the largest value that a
      // 32-bit int holds.
      options.AddInt("run", "run number (default: 1)", 0, 2147483647, &run);
      options.AddUInt64("seed", "seed of the run's random numbers (default: 1)", &sim.seed);
      // The range keeps the number to eight digits but lets impossible dates through, such as
      // 19970231; IsValidDate catches those after parsing.
      options.AddInt("date", "date of the first record, YYYYMMDD (default: 19970612)", 19000101, 99991231, &date);
      options.AddInt("time", "time of the first record, HHMMSS (default: 090000)", 0, 235959, &time);
      options.AddInt("tracks", "tracks per signal record (default: 1)", 0, 1000, &tracks);
      options.AddInt("rate", "records per second of the header clock (default: 10)", 1, 1000000, &rate);
      // A reference into sim, not a copy: options bound to physics write straight into the
      // simulation and need no copying back.
      norrik::SimPhysics &physics = sim.physics;
      // Settings per plane and channel lists arrive as text, because the options know plain
      // strings and numbers only. They are parsed after Parse, and their defaults stay in the
      // physics fields, so the empty strings here do not count as values.
      std::string thickness, cloud, crossTalk, commonMode, efficiency, dead, noisy, padEfficiency;
      options.AddChoice("particle", {"pion", "electron", "muon", "proton"}, "particles of the beam (default: pion)",
                        &physics.particle);
      options.AddDouble("momentum", "beam momentum in GeV (default: 120)", &physics.momentum);
      // The default depends on the geometry of the set-up and cannot be written as a number here;
      // spotGiven, set after parsing, records whether the user chose a value.
      options.AddDouble("spot", "beam spot width in mm, in each direction across the beam (default: half the "
                                "spread of the silicon pads)",
                        &physics.spot);
      options.AddDouble("divergence", "beam divergence in mrad, in each direction (default: 2)",
                        &physics.divergence);
      options.AddString("thickness", "SETTING", "matter of each plane in radiation lengths, for the scattering "
                                                "(default: 0.0032, 300 um of silicon; 0: none)",
                        &thickness);
      options.AddString("cloud", "SETTING", "width of the charge cloud in mm (default: 0.005; 0: no sharing)",
                        &cloud);
      options.AddString("cross-talk", "SETTING", "fraction of a channel's charge to each next channel "
                                                 "(default: tele=0.05, none on pads)",
                        &crossTalk);
      options.AddDouble("noise-spread", "relative spread of the channels' noise around the family's "
                                        "(default: 0.1; families: sarn 3, tele 2, rk53 1.5 counts)",
                        &physics.noiseSpread);
      options.AddString("common-mode", "SETTING", "width of the common mode per chip and record in counts "
                                                  "(default: sarn=1.5,tele=1,rk53=0.75)",
                        &commonMode);
      options.AddString("dead", "LIST", "dead channels: no charge, a tenth of the noise, no common mode", &dead);
      options.AddString("noisy", "LIST", "noisy channels: the noise times --noisy-factor", &noisy);
      options.AddDouble("dead-rate", "fraction of channels dead, fixed per channel (default: 0)",
                        &physics.deadRate);
      options.AddDouble("noisy-rate", "fraction of channels noisy, fixed per channel (default: 0)",
                        &physics.noisyRate);
      options.AddDouble("noisy-factor", "noise of a noisy channel in units of its own (default: 5)",
                        &physics.noisyFactor);
      options.AddString("efficiency", "SETTING", "fraction of crossings a plane sees (default: 1)", &efficiency);
      options.AddString("pad-efficiency", "LIST", "efficiency of single pads, FAMILY:DETECTOR:CHANNEL=FRACTION",
                        &padEfficiency);
      options.AddString("misalignment", "FILE", "true offsets of planes, lines 'FAMILY DETECTOR SHIFT_A SHIFT_B "
                                                "ROTATION' in mm, mm, mrad",
                        &physics.misalignmentFile);
      options.AddDouble("shift-width", "width in mm of drawn shifts along each plane axis (default: 0)",
                        &physics.shiftWidth);
      options.AddDouble("rotation-width", "width in mrad of drawn rotations about the beam (default: 0)",
                        &physics.rotationWidth);
      options.AddUInt64("misalignment-seed", "seed of the drawn offsets (default: 1)", &physics.misalignmentSeed);
      options.AddString("truth", "FILE", "the run's truth in a framework file: per record the tracks, their "
                                         "crossings and charges; the channels' constants, misalignment, efficiencies",
                        &sim.truthFile);
      norrik::Options::Outcome outcome = options.Parse(args);
      if (outcome != norrik::Options::kRun)
         return norrik::Options::ExitStatus(outcome);
      // Shared by the two lambdas and by Check below. Each failure returns at once, so the text
      // always belongs to the check that just failed.
      std::string problem;
      // Returns true when the option is absent, leaving the target's default untouched, or when
      // its text parses. Given is tested first, so an absent option's empty text never reaches the
      // parser. In '0.99,tele=0.98,tele:2=0.9' the narrowest entry wins: tele plane 2 gets 0.9,
      // the other tele planes 0.98 and all other planes 0.99.
      auto setting = [&](const char *name, const std::string &text, norrik::PlaneSetting &target) {
         if (!options.Given(name) || target.Parse(text, problem))
            return true;
         options.Fail("--" + std::string(name) + ": " + problem);
         return false;
      };
      // Works as setting does, for lists of channels. With values true each entry carries a
      // number, as in tele:2:17=0.5; with false an entry is a channel name alone, and what matters
      // is that the channel is in the map.
      auto list = [&](const char *name, const std::string &text, bool values, std::map<norrik::ChannelKey, double> &target) {
         if (!options.Given(name) || norrik::ParseChannelList(text, values, target, problem))
            return true;
         options.Fail("--" + std::string(name) + ": " + problem);
         return false;
      };
      // The chain stops at the first failure, so one message appears even when several settings
      // are wrong. The name passed must match the option's declared name exactly, since it serves
      // both for Given and for the message. Only pad-efficiency asks for values.
      if (!setting("thickness", thickness, physics.thickness) || !setting("cloud", cloud, physics.cloud) ||
          !setting("cross-talk", crossTalk, physics.crossTalk) ||
          !setting("common-mode", commonMode, physics.commonMode) ||
          !setting("efficiency", efficiency, physics.efficiency) || !list("dead", dead, false, physics.dead) ||
          !list("noisy", noisy, false, physics.noisy) ||
          !list("pad-efficiency", padEfficiency, true, physics.padEfficiency))
         return 2;
      // Must be set before Check and the run, as the number in physics.spot does not tell a chosen
      // width from the default.
      physics.spotGiven = options.Given("spot");
      // The offsets of the planes have one source: read from the file or drawn from the widths.
      // Given is used for the widths, so even --shift-width 0 beside a file is refused.
      if (!physics.misalignmentFile.empty() && (options.Given("shift-width") || options.Given("rotation-width"))) {
         options.Fail("give a misalignment file or widths to draw offsets from, not both");
         return 2;
      }
      // Comes after the settings and lists are parsed, so that it judges the physics as the run
      // will use it, including values that the AddDouble options took without a range.
      if (!physics.Check(problem)) {
         options.Fail(problem);
         return 2;
      }
      if (!norrik::IsValidDate(date)) {
         options.Fail("invalid date " + std::to_string(date) + " (YYYYMMDD)");
         return 2;
      }
      // The option's range of 0 to 235959 still admits times such as 126199, with 61 minutes and
      // 99 seconds, so the digit pairs need a check of their own.
      if (!norrik::IsValidTime(time)) {
         options.Fail("invalid time " + std::to_string(time) + " (HHMMSS)");
         return 2;
      }
      // The choice list allows two words, so whatever is not "pedestal" is a signal run, the
      // default included.
      sim.kind = type == "pedestal" ? norrik::RunSimulation::kPedestalRun : norrik::RunSimulation::kSignalRun;
      sim.records = records;
      sim.errorRecords = errors;
      // The casts lose nothing, because the option ranges keep run, date, time, tracks and rate
      // within an int. Widening one of those ranges means looking at its cast here too.
      sim.run = static_cast<int>(run);
      sim.date = static_cast<int>(date);
      sim.time = static_cast<int>(time);
      sim.tracks = static_cast<int>(tracks);
      sim.rate = static_cast<int>(rate);
      // RunJob takes a single job, as there is one OUTFILE and no list of raw files to go through.
      return norrik::RunJob(options, sim, stdout);
   }
};

NORRIK_REGISTER_COMMAND(SimulateCommand);

} // namespace
