// Built twice by tests/modules/CMakeLists.txt: in a module that declares the scene (it
// compiles) and in one that does not (the include must not be found).
#include "engine/scene/SceneObject.h"

int sceneObjectSize() {
    return static_cast<int>(sizeof(sw::SceneObject));
}
