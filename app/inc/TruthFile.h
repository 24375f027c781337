#ifndef NORRIK_TRUTHFILE_H
#define NORRIK_TRUTHFILE_H

// The truth of a simulated run in a framework file (`norrik simulate --truth`).
//
// Tree "truth", one entry per record of the raw file, in order:
//   event, type                       header event number and data type (1 signal, 2 pedestal, 4 error)
//   ntrack                            tracks of the record; per track:
//     track_x0, track_y0, track_z0    a point of the track as it enters the set-up (mm)
//     track_tx, track_ty              its slopes dx/dz, dy/dz
//   ncross                            planes crossed, upstream to downstream per track; per crossing:
//     cross_track                     index of its track in the record
//     cross_family, cross_detector    the plane (family 5, 7 or 12; detector ID)
//     cross_pad                       the channel of the pad at the crossing, -1 outside every pad
//     cross_u, cross_v                position on the plane's own axes in its true placement (mm),
//                                     the coordinates the description files give pad centres in
//     cross_x, cross_y, cross_z       position in space (mm)
//     cross_charge                    charge deposited (counts), 0 when the plane or pad missed it
//     cross_detected                  1 when the plane saw the particle
//     cross_first, cross_nshare       its channels: shares cross_first .. cross_first + cross_nshare - 1
//   nshare                            channels that got charge; per share:
//     share_channel, share_charge     channel of the crossing's plane and the charge it got (counts),
//                                     after the charge cloud and cross-talk; dead channels get none
//   nchip                             readout chips of all planes; per chip:
//     cm                              its common-mode shift in this record (counts), planes in the
//                                     order of tree "planes", chips in channel order
//
// Tree "planes", one entry per plane (silicon pad detector, telescope, ring pad detector, each
// by detector ID, which is the order of their values in a record):
//   family, detector, channels, chip_channels (channels per readout chip), chips,
//   efficiency (of the plane), thickness (radiation lengths),
//   shift_a, shift_b (mm, along the plane's axes), rotation (mrad, about its normal) — the true
//   placement against the description files.
//
// Tree "run", one entry: run, seed, momentum (GeV), mass (GeV), particle (11 electron, 13 muon,
// 211 pion, 2212 proton).
//
// Histograms per plane, named with family and detector (e.g. "noise_7_2"), bin i + 1 for channel i:
//   ped_F_D     pedestal (counts)          noise_F_D   noise (counts; a channel's own, without
//   status_F_D  0 good, 1 dead, 2 noisy                the common mode)
//   padeff_F_D  efficiency of each pad     cmwidth_F_D width of the common mode, bin c + 1 for chip c
// A channel's raw values spread by sqrt(noise^2 + cm width^2), a dead one's by its noise alone.
//
// And the set-up's identity, "setup_identity" (SetupIdentity.h).

#include "FrameworkOutput.h"
#include "SimTruth.h"

#include <memory>
#include <string>
#include <vector>

class TTree;

namespace norrik {

class SetupIdentity;

class TruthFile : public TruthSink {
public:
   TruthFile();
   ~TruthFile() override;
   // Opens the file under a temporary name; false with a message when it cannot be written.
   bool Create(const std::string &path, const SetupIdentity &identity, std::string &error);
   void Begin(const RunTruth &run) override;
   void Record(const RecordTruth &record) override;
   // Writes the trees and closes the file, still under its temporary name.
   bool Finish(std::string &error) override;
   // Gives the file its final name.
   bool Commit(std::string &error) { return fOutput.Commit(error); }

private:
   struct Columns;
   FrameworkOutput fOutput;
   TTree *fTree = nullptr;
   std::unique_ptr<Columns> fColumns;
   bool fFailed = false;
};

} // namespace norrik

#endif
