#pragma once

#include "model/Container.h"

// A sheet page: a container of groups and visual elements with its paper and identifier codes.
class TPage : public TContainer {
public:
    TPage(TQuorima* Quorima, TPage* Page, TContainer* Container, TLayer* Layer);
};
