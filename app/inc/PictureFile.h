#ifndef NORRIK_PICTUREFILE_H
#define NORRIK_PICTUREFILE_H

#include <string>
#include <vector>

class TVirtualPad;

namespace norrik {

// Saves the pad as a picture at path (format by its extension) by the rule of
// every output (see PendingFile), refusing a path that names one of the
// inputs. False with error set; an empty error when the framework has already
// said why it wrote nothing.
bool SavePicture(TVirtualPad &pad, const std::string &path, const std::vector<std::string> &inputs,
                 std::string &error);

} // namespace norrik

#endif
