#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <memory>

#include "model/Project.h"
#include "model/Quorima.h"
#include "model/ValueStream.h"
#include "support/QtPrinters.h"

// An application object with a new, empty project open.
class TModelFixture : public ::testing::Test {
protected:
    TModelFixture()
    {
        Quorima.SetProject(std::make_unique<TProject>(&Quorima));
        Project = Quorima.Project();
    }

    TQuorima Quorima;
    TProject* Project;
};

// The record a component writes for the given file version.
template <typename C>
QByteArray RecordOf(const C& Component, TFileVersion Version = TFileVersion::v2_0)
{
    TValueWriter writer;
    Component.WriteDataToStream(writer, Version);
    return writer.Data();
}
