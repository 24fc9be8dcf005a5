#pragma once
// A data home in a temporary folder for one test; removed afterwards.

#include <QString>
#include <QTemporaryDir>

class TempHome {
public:
    TempHome();                   // makes the folder and points DataHome at it
    ~TempHome();
    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const { return dir_.filePath(relative); }

private:
    QTemporaryDir dir_;
};

// Folder for artefacts a person may look at (screenshots): <build>/test-output/<sub>.
QString testOutputDir(const QString& sub);
