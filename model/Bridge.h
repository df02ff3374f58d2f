#pragma once

#include "model/QuorimaComponent.h"

// The base of the references from a model object to a component of one of the project's root
// containers (a script, a style). The reference does not own its target; it is stored as the
// target's index link in that root container and resolved again when read.
class TComponentBridge : public TQuorimaObject {
public:
    using TQuorimaObject::TQuorimaObject;

protected:
    // The index link of Target in the open project's root container of the kind; empty when
    // there is no target or it does not lie directly in that container.
    QString IndexLinkOf(const TQuorimaComponent* Target, TContainerType Root) const;
    // Reads an index link and resolves it in that root container: nil when it names nothing.
    TQuorimaComponent* ReadTarget(TValueReader& Reader, TContainerType Root) const;
};
