#pragma once

#include <string>

// The commands of udtool. Each returns the exit status; failures to read or
// write throw unitfile::IoError.
namespace udtool {

int check(const std::string &catalogue);
int list(const std::string &catalogue);
int exportCsv(const std::string &catalogue, bool bom);
int exportJson(const std::string &catalogue, bool bom);
int html(const std::string &catalogue, const std::string &folder);
int add(const std::string &catalogue, const std::string &jsonFile);
int replace(const std::string &catalogue, int k, const std::string &jsonFile);
// The JSON Schema of what export writes and add reads.
int schema();

} // namespace udtool
