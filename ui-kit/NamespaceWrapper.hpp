#pragma once

#include "platform/reactive/ObservableObject.hpp"
#include "platform/ui/Namespace.hpp"

namespace kelvara {

// Carries an animation namespace from the view that owns it to views elsewhere in the tree
// (through the environment, say). Views that observe it are evaluated again when another
// namespace is set. Main thread only.
class NamespaceWrapper : public platform::reactive::ObservableObject {
public:
    explicit NamespaceWrapper(platform::ui::NamespaceID id) : id_(id) {}

    platform::ui::NamespaceID namespace_() const { return id_; }
    void setNamespace(platform::ui::NamespaceID id) {
        sendObjectWillChange();
        id_ = id;
    }

private:
    platform::ui::NamespaceID id_;
};

} // namespace kelvara
