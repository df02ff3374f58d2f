#include "model/Page.h"

TPage::TPage(TQuorima* Quorima, TPage*, TContainer* Container, TLayer* Layer)
    : TContainer(Quorima, nullptr, Container, Layer, ectPage, ctElements),
      fSize(std::make_unique<TQuorimaSize>(Quorima, this))
{
}

TPage::~TPage() = default;
