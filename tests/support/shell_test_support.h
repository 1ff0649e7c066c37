#pragma once
// Helpers shared by the main-window tests: a data folder of their own for every test, and the
// start-up store written the way earlier runs would have left it.
#include <QByteArray>
#include <QTemporaryDir>
#include <QtTest>
#include <string>

#include "core/program_folder.h"
#include "store/startup_state.h"

namespace gx::test {

// Points GROSSUP_DATA_DIR at a fresh empty folder for as long as it lives.
class DataFolder {
public:
    DataFolder() : previous_(qgetenv("GROSSUP_DATA_DIR")) {
        QVERIFY2(dir_.isValid(), "no temporary folder");
        qputenv("GROSSUP_DATA_DIR", dir_.path().toLocal8Bit());
    }
    ~DataFolder() {
        if (previous_.isEmpty())
            qunsetenv("GROSSUP_DATA_DIR");
        else
            qputenv("GROSSUP_DATA_DIR", previous_);
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    QString path() const { return dir_.path(); }
    std::string store() const { return gx::startupStorePath(); }

    // The start-up store as a run that accepted the disclaimer of `var1` would leave it.
    void writeStartup(bool viewAbout, int var1) const {
        QVERIFY(gx::writeViewAbout(store(), viewAbout));
        QVERIFY(gx::writeVar1(store(), var1));
    }
    void writeSetting(const char* name, const QString& value) const {
        QVERIFY(gx::writeProgramSetting(store(), name, value.toStdString()));
    }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

} // namespace gx::test
