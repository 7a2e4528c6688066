/*
 * Gives Form1 an accessibility interface of its own through a factory registered with Qt. The
 * child count, the lookup by index and the reverse lookup all work from Shown(), so their
 * numbering agrees.
 */
#include "qt/form_accessible.h"

#include <QAccessibleWidget>

#include "app/form_layout.h"
#include "qt/form1.h"

namespace zemt {

namespace {

// Form1's accessible children: its controls that lie inside the client area.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(Form1* form) : QAccessibleWidget(form, QAccessible::Dialog), form_(form) {}

    int childCount() const override { return static_cast<int>(Shown().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = Shown();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        // An object that is no widget casts to null, which Shown() does not hold, so it also gives
        // -1.
        return child ? static_cast<int>(Shown().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

private:
    // Built afresh on each call, in the order of kControls; slots still null during construction
    // are skipped.
    QList<QWidget*> Shown() const {
        QList<QWidget*> shown;
        for (const ControlLayout& layout : FormLayout::kControls)
            if (!FormLayout::IsOutsideClientArea(layout))
                if (QWidget* control = form_->Control(static_cast<FormLayout::Id>(layout.id))) shown.append(control);
        return shown;
    }

    Form1* form_;
};

QAccessibleInterface* FormFactory(const QString&, QObject* object) {
    // Null for other objects leaves them to Qt's remaining factories.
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
