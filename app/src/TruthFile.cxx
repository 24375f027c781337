/*
 * Writes the settings and generated content of a simulated run to a ROOT file: a tree of run
 * settings, a tree of planes, histograms for each plane, and the tree "truth" with one entry per
 * record. The order of calls is Create, Begin, Record for each record, then Finish, because Begin
 * needs the open file and makes the tree that Record fills. Record copies its argument into the
 * shared Columns, whose addresses the branches hold, and Fill reads them there. A failed fill or
 * write is kept in fFailed until Finish reports it.
 */
#include "TruthFile.h"

#include "TFile.h"
#include "TH1.h"
#include "TTree.h"

#include <cmath>

namespace norrik {

// The values of one entry of tree "truth", at the addresses its branches read.
struct TruthFile::Columns {
   // The vectors may be longer than their counts. Fill stores only the first ntrack, ncross,
   // nshare or nchip elements, so leftovers of a larger earlier record stay out of the file.
   Int_t event = 0, type = 0, ntrack = 0, ncross = 0, nshare = 0, nchip = 0;
   std::vector<Double_t> x0, y0, z0, tx, ty;
   std::vector<Int_t> track, family, detector, pad, detected, first, count;
   std::vector<Double_t> u, v, x, y, z, charge;
   std::vector<Int_t> shareChannel;
   std::vector<Double_t> shareCharge;
   std::vector<Double_t> cm;
};

namespace {

// Adds a branch whose length in each entry is the value of the leaf named by count: "track_x0",
// "ntrack" and 'D' give "track_x0[ntrack]/D". That count branch must already be in the tree, and
// type must match T, 'D' for Double_t and 'I' for Int_t.
template <class T>
void Branch(TTree &tree, const char *name, std::vector<T> &column, const char *count, char type)
{
   // An empty vector may have a null data(), so one element gives the branch a real address from
   // the start.
   column.resize(1);
   tree.Branch(name, column.data(), (std::string(name) + "[" + count + "]/" + type).c_str());
}

// Makes room for n values, telling the branch when the column moved.
template <class T>
void Fit(TTree &tree, const char *name, std::vector<T> &column, size_t n)
{
   // Columns never shrink, and a record with n = 0 leaves them as they are.
   if (n <= column.size())
      return;
   // At least doubling keeps moves rare: from size 1, 3 values give size 3, and 4 values then give
   // size 6.
   column.resize(std::max(n, 2 * column.size()));
   // Without the new address, Fill would read the memory that resize released.
   tree.SetBranchAddress(name, column.data());
}

// Any name other than the three compared here, a misspelt one included, yields 211.
int ParticleCode(const std::string &particle)
{
   return particle == "electron" ? 11 : particle == "muon" ? 13 : particle == "proton" ? 2212 : 211;
}

// Expects a result of ParticleCode: "muon" gives 13 and so 0.10566. Both fallbacks must stay in
// step, as an unlisted code gets the mass meant for 211.
double ParticleMass(int code)
{
   return code == 11 ? 0.000511 : code == 13 ? 0.10566 : code == 2212 ? 0.93827 : 0.13957;
}

// Writes to the current directory, so the caller must have made the output file current.
template <class Values>
void WriteHistogram(const std::string &name, const std::string &title, const Values &values)
{
   const int n = static_cast<int>(values.size());
   // Bins are centred on the index, so 3 values span -0.5 to 2.5. With no values, one empty bin
   // from -0.5 to 0.5 is written.
   TH1D histogram(name.c_str(), title.c_str(), n > 0 ? n : 1, -0.5, (n > 0 ? n : 1) - 0.5);
   // Value i goes to bin i + 1 because ROOT's bin 0 holds the underflow.
   for (int i = 0; i < n; ++i)
      histogram.SetBinContent(i + 1, static_cast<double>(values[i]));
   histogram.SetDirectory(nullptr);
   histogram.Write();
}

} // namespace

TruthFile::TruthFile() : fColumns(new Columns) {}

TruthFile::~TruthFile() = default;

bool TruthFile::Create(const std::string &path, const SetupIdentity &identity, std::string &error)
{
   return fOutput.Create(path, "truth of a simulated run", &identity, error);
}

void TruthFile::Begin(const RunTruth &run)
{
   // A new tree attaches to the current directory and Write goes there too, so this has to come
   // first.
   fOutput.File().cd();
   {
      TTree info("run", "the simulated run");
      Int_t number = run.run, particle = ParticleCode(run.particle);
      Long64_t seed = static_cast<Long64_t>(run.seed);
      Double_t momentum = run.momentum, mass = ParticleMass(particle);
      info.Branch("run", &number, "run/I");
      info.Branch("seed", &seed, "seed/L");
      info.Branch("momentum", &momentum, "momentum/D");
      info.Branch("mass", &mass, "mass/D");
      info.Branch("particle", &particle, "particle/I");
      info.Fill();
      info.Write();
      // The tree is a local object, so it must not stay in the file's list of objects to delete.
      info.SetDirectory(nullptr);
   }
   {
      TTree planes("planes", "the planes of the simulated set-up");
      Int_t family, detector, channels, chipChannels, chips;
      Double_t efficiency, thickness, shiftA, shiftB, rotation;
      planes.Branch("family", &family, "family/I");
      planes.Branch("detector", &detector, "detector/I");
      planes.Branch("channels", &channels, "channels/I");
      planes.Branch("chip_channels", &chipChannels, "chip_channels/I");
      planes.Branch("chips", &chips, "chips/I");
      planes.Branch("efficiency", &efficiency, "efficiency/D");
      planes.Branch("thickness", &thickness, "thickness/D");
      planes.Branch("shift_a", &shiftA, "shift_a/D");
      planes.Branch("shift_b", &shiftB, "shift_b/D");
      planes.Branch("rotation", &rotation, "rotation/D");
      // The branches point at the locals above, which each pass sets before Fill. The channel and
      // chip counts are the lengths of the pedestal and commonModeWidth vectors.
      for (const DetectorTruth &d : run.detectors) {
         family = d.family, detector = d.detector, channels = static_cast<Int_t>(d.pedestal.size());
         chipChannels = d.chipChannels, chips = static_cast<Int_t>(d.commonModeWidth.size());
         efficiency = d.efficiency, thickness = d.thickness;
         shiftA = d.offset.shiftA, shiftB = d.offset.shiftB, rotation = d.offset.rotation;
         planes.Fill();
      }
      planes.Write();
      planes.SetDirectory(nullptr);
   }
   for (const DetectorTruth &d : run.detectors) {
      // Family 5, detector 0 gives "5_0" and histograms such as "ped_5_0".
      const std::string plane = std::to_string(d.family) + "_" + std::to_string(d.detector);
      const std::string of = " of family " + std::to_string(d.family) + " detector " + std::to_string(d.detector);
      WriteHistogram("ped_" + plane, "pedestal" + of + ";channel;counts", d.pedestal);
      WriteHistogram("noise_" + plane, "noise" + of + ";channel;counts", d.noise);
      WriteHistogram("status_" + plane, "status (0 good, 1 dead, 2 noisy)" + of + ";channel;status", d.status);
      WriteHistogram("padeff_" + plane, "pad efficiency" + of + ";channel;efficiency", d.padEfficiency);
      WriteHistogram("cmwidth_" + plane, "common-mode width" + of + ";chip;counts", d.commonModeWidth);
   }
   fTree = new TTree("truth", "the truth of every record");
   Columns &c = *fColumns;
   fTree->Branch("event", &c.event, "event/I");
   fTree->Branch("type", &c.type, "type/I");
   // Created before the arrays it sizes; ncross, nshare and nchip follow the same order.
   fTree->Branch("ntrack", &c.ntrack, "ntrack/I");
   Branch(*fTree, "track_x0", c.x0, "ntrack", 'D');
   Branch(*fTree, "track_y0", c.y0, "ntrack", 'D');
   Branch(*fTree, "track_z0", c.z0, "ntrack", 'D');
   Branch(*fTree, "track_tx", c.tx, "ntrack", 'D');
   Branch(*fTree, "track_ty", c.ty, "ntrack", 'D');
   fTree->Branch("ncross", &c.ncross, "ncross/I");
   Branch(*fTree, "cross_track", c.track, "ncross", 'I');
   Branch(*fTree, "cross_family", c.family, "ncross", 'I');
   Branch(*fTree, "cross_detector", c.detector, "ncross", 'I');
   Branch(*fTree, "cross_pad", c.pad, "ncross", 'I');
   Branch(*fTree, "cross_u", c.u, "ncross", 'D');
   Branch(*fTree, "cross_v", c.v, "ncross", 'D');
   Branch(*fTree, "cross_x", c.x, "ncross", 'D');
   Branch(*fTree, "cross_y", c.y, "ncross", 'D');
   Branch(*fTree, "cross_z", c.z, "ncross", 'D');
   Branch(*fTree, "cross_charge", c.charge, "ncross", 'D');
   Branch(*fTree, "cross_detected", c.detected, "ncross", 'I');
   Branch(*fTree, "cross_first", c.first, "ncross", 'I');
   Branch(*fTree, "cross_nshare", c.count, "ncross", 'I');
   fTree->Branch("nshare", &c.nshare, "nshare/I");
   Branch(*fTree, "share_channel", c.shareChannel, "nshare", 'I');
   Branch(*fTree, "share_charge", c.shareCharge, "nshare", 'D');
   fTree->Branch("nchip", &c.nchip, "nchip/I");
   Branch(*fTree, "cm", c.cm, "nchip", 'D');
}

void TruthFile::Record(const RecordTruth &record)
{
   Columns &c = *fColumns;
   TTree &t = *fTree;
   c.event = record.event;
   c.type = record.type;
   const size_t tracks = record.tracks.size(), crossings = record.crossings.size();
   c.ntrack = static_cast<Int_t>(tracks);
   // Every column of a group gets its room before the loop writes by index.
   Fit(t, "track_x0", c.x0, tracks), Fit(t, "track_y0", c.y0, tracks), Fit(t, "track_z0", c.z0, tracks);
   Fit(t, "track_tx", c.tx, tracks), Fit(t, "track_ty", c.ty, tracks);
   for (size_t i = 0; i < tracks; ++i) {
      const TrackTruth &k = record.tracks[i];
      c.x0[i] = k.x0, c.y0[i] = k.y0, c.z0[i] = k.z0, c.tx[i] = k.tx, c.ty[i] = k.ty;
   }
   c.ncross = static_cast<Int_t>(crossings);
   Fit(t, "cross_track", c.track, crossings), Fit(t, "cross_family", c.family, crossings);
   Fit(t, "cross_detector", c.detector, crossings), Fit(t, "cross_pad", c.pad, crossings);
   Fit(t, "cross_u", c.u, crossings), Fit(t, "cross_v", c.v, crossings), Fit(t, "cross_x", c.x, crossings);
   Fit(t, "cross_y", c.y, crossings), Fit(t, "cross_z", c.z, crossings), Fit(t, "cross_charge", c.charge, crossings);
   Fit(t, "cross_detected", c.detected, crossings), Fit(t, "cross_first", c.first, crossings);
   Fit(t, "cross_nshare", c.count, crossings);
   for (size_t i = 0; i < crossings; ++i) {
      const CrossingTruth &x = record.crossings[i];
      c.track[i] = x.track, c.family[i] = x.family, c.detector[i] = x.detector, c.pad[i] = x.pad;
      c.u[i] = x.u, c.v[i] = x.v, c.x[i] = x.x, c.y[i] = x.y, c.z[i] = x.z, c.charge[i] = x.charge;
      c.detected[i] = x.detected, c.first[i] = x.firstShare, c.count[i] = x.shares;
   }
   const size_t shares = record.shares.size();
   c.nshare = static_cast<Int_t>(shares);
   Fit(t, "share_channel", c.shareChannel, shares), Fit(t, "share_charge", c.shareCharge, shares);
   for (size_t i = 0; i < shares; ++i)
      c.shareChannel[i] = record.shares[i].channel, c.shareCharge[i] = record.shares[i].charge;
   const size_t chips = record.commonMode.size();
   c.nchip = static_cast<Int_t>(chips);
   Fit(t, "cm", c.cm, chips);
   for (size_t i = 0; i < chips; ++i)
      c.cm[i] = record.commonMode[i];
   // Fill returns a negative number on error. After the first failure the short circuit skips all
   // further fills.
   fFailed = fFailed || t.Fill() < 0;
}

bool TruthFile::Finish(std::string &error)
{
   if (fTree) {
      // Write returns the bytes written, so zero counts as failure too. After a failed fill the
      // tree is not written at all.
      fFailed = fFailed || fTree->Write() <= 0;
      // Closing the file deletes the trees still attached to it, so the tree is detached before it
      // is deleted here.
      fTree->SetDirectory(nullptr);
      delete fTree;
      fTree = nullptr;
   }
   std::string unwritten;
   // Close stands first in the condition so that it runs even when fFailed is set. Its own message
   // is replaced by one naming the final path.
   if (!fOutput.Close(unwritten) || fFailed) {
      error = fOutput.Pending().FinalPath() + ": cannot be written";
      return false;
   }
   return true;
}

} // namespace norrik
