#include "qt/form_accessible.h"

#include <QAccessibleWidget>
#include <QWidget>

#include "app/form_layout.h"
#include "qt/form1.h"

namespace zemt {

namespace {

// Form1's accessible children: its controls that lie inside the client area.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(QWidget* form) : QAccessibleWidget(form, QAccessible::Dialog) {}

    int childCount() const override { return static_cast<int>(Shown().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = Shown();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? static_cast<int>(Shown().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

private:
    QList<QWidget*> Shown() const {
        QList<QWidget*> shown;
        for (const ControlLayout& layout : FormLayout::kControls) {
            if (FormLayout::IsOutsideClientArea(layout)) continue;
            const QString name = QString::fromLatin1(layout.name.data(), static_cast<int>(layout.name.size()));
            if (auto* control = widget()->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly)) shown.append(control);
        }
        return shown;
    }
};

QAccessibleInterface* FormFactory(const QString&, QObject* object) {
    auto* form = dynamic_cast<Form1*>(object);
    return form ? new FormAccessible(form) : nullptr;
}

}  // namespace

void InstallFormAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&FormFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace zemt
