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

// While it lives, the framework's Info messages ("png file ... has been created") are dropped;
// its warnings and errors still show. For a command whose own report names what it wrote.
class QuietFrameworkInfo {
public:
   QuietFrameworkInfo();
   ~QuietFrameworkInfo();
   QuietFrameworkInfo(const QuietFrameworkInfo &) = delete;
   QuietFrameworkInfo &operator=(const QuietFrameworkInfo &) = delete;

private:
   int fLevel;
};

} // namespace norrik

#endif
