#pragma once

#include <string>

namespace unitfile {

class SaveRefused;

// What a refused save tells the user, in Italian (UTF-8): why it was
// refused, naming the catalogue as fileName, then that nothing was changed.
// The windows and udtool show the same words.
std::string refusalMessage(const SaveRefused &refused, const std::string &fileName);

// A save refused because the catalogue lies on a read-only disk or folder.
std::string readOnlyMessage(const std::string &fileName);

} // namespace unitfile
