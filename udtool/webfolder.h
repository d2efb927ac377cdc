#pragma once

#include <functional>
#include <string>

// Publishing a web catalogue into a folder at one stroke. The new catalogue
// is built beside the folder and then put in its place, so that a run that
// fails leaves the previous one whole. Only an empty folder or one that a
// run made before, holding nothing but what runs write, is ever replaced;
// runs on one folder take turns, and a run clears what killed runs left.
namespace udtool {

// Where the pages are written, in the catalogue being built.
class WebFolderWriter {
public:
    virtual ~WebFolderWriter() = default;
    // Both throw FileFailure naming the folder.
    virtual void makeFolder(const std::string &name) = 0;
    virtual void write(const std::string &name, const std::string &text) = 0;
};

// Publishes into folder what fill writes, catalogue being the catalogue
// published (never to be removed with the folder). Throws, changing
// nothing, when the folder may not be replaced, another run holds it, or
// anything cannot be written.
void publishWebFolder(const std::string &catalogue, const std::string &folder,
                      const std::function<void(WebFolderWriter &)> &fill);

} // namespace udtool
