// Test main of the Qt tests: the offscreen platform, a scratch profile and a scratch data folder,
// so that no test touches the user's settings or documents.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>

#include "storage/data_folder.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    const QByteArray profile = (scratch.path() + QStringLiteral("/profile")).toUtf8();
    const QByteArray data = (scratch.path() + QStringLiteral("/data/")).toUtf8();
    ::setenv("XDG_CONFIG_HOME", profile.constData(), 1);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromUtf8(profile));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(profile));
    QDir().mkpath(QString::fromUtf8(data));
    vantrel::SetDataFolder(data.toStdString());

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
