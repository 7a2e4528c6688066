#pragma once
// The Qt window's status log as the suites read it, and a click of its
// button that gives the lines this click added.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "qt/form1.h"

namespace zemt::testing {

inline QStringList StatusLines(Form1& form) {
    return form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText().split('\n', Qt::SkipEmptyParts);
}

// The emulated USBasp's fault for this click's runs ("" for none), the
// button clicked, and the status lines the update added.
inline QStringList Update(Form1& form, const char* fault = "") {
    qputenv("ZEMT_USBASP_FAULT", fault);
    const int before = int(StatusLines(form).size());
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    return StatusLines(form).mid(before);
}

}  // namespace zemt::testing
