#pragma once
// Shows on-screen controls only while they apply: driving controls while driving, a machine's
// panel while its engine runs, a badge while something is on.
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

#include <string>
#include <vector>

namespace sw {

/// After every frame update, makes each of `targets` active exactly while the described bool
/// `field` ("Component.field") of a component on `source` reads `equals`. With the source
/// or the field missing, or the field not a bool, the targets are left as they are (one log
/// line). Put it on an object that stays active, never on a target.
class ShowWhen : public Component {
    SW_COMPONENT(ShowWhen)
  public:
    /// The objects shown and hidden.
    std::vector<Ref<SceneObject>> targets;
    /// The object whose component holds the field.
    Ref<SceneObject> source;
    /// "Component.field", a described bool field (state fields included).
    std::string field;
    /// The value that shows the targets.
    bool equals = true;

    void onLateFrame() override;

  private:
    bool warned_ = false;
    // The field's description as last looked up by name, for this component type and text.
    const TypeInfo* lookedUpType_ = nullptr;
    std::string lookedUpPath_;
    const FieldDesc* lookedUp_ = nullptr;
};

} // namespace sw
