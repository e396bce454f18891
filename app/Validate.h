#pragma once
#include "engine/scene/SceneLoader.h"

#include <ostream>
#include <string>
#include <vector>

namespace sw {

/// `siteworks validate FILE…`: checks files without running them. Scene files report the
/// loader's errors, and unset references as warnings; a build list (a JSON file with
/// "scenes") checks every scene it lists; a scenario script (.sw) reports its first syntax
/// error. Template files must lie beside the scene or in `levelsFolder`. Each file is checked once. Prints one line per
/// message (warnings prefixed "warning: ") and a closing summary line. Returns 0 when no file has errors, else 1.
int validateFiles(const std::vector<std::string>& files, std::ostream& out,
                  const std::string& levelsFolder = kDefaultLevelsFolder);

} // namespace sw
