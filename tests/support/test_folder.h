#pragma once
// A QtTest suite's temporary folder, made when first asked for. QtTest ends
// the program with exit() when it only lists the suite's functions (as the
// test discovery asks it to before every run), and exit() skips the test
// object's destructor: a folder made with the object would stay behind.
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace zemt::testing {

class TestFolder {
public:
    bool isValid() const { return Dir().isValid(); }
    QString path() const { return Dir().path(); }
    QString filePath(const QString& name) const { return Dir().filePath(name); }

private:
    QTemporaryDir& Dir() const {
        if (!dir_) dir_.emplace();
        return *dir_;
    }
    mutable std::optional<QTemporaryDir> dir_;
};

}  // namespace zemt::testing
