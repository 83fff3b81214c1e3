#include "support/ui/Accessibility.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QMetaEnum>
#include <QWidget>

#include <functional>

namespace {

bool IsInteractive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::HotkeyField:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::PageTabList:
    case QAccessible::PageTab:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

QString RoleName(QAccessible::Role role)
{
    const QMetaObject& meta = QAccessible::staticMetaObject;
    const QMetaEnum roles = meta.enumerator(meta.indexOfEnumerator("Role"));
    const char* key = roles.valueToKey(role);
    return key ? QString::fromLatin1(key) : QString::number(role);
}

QString Describe(QAccessibleInterface* iface)
{
    // A tab of a tab bar has no object of its own: it is told by its bar and index.
    QObject* object = iface->object();
    QString text;
    if (!object && iface->parent()) {
        object = iface->parent()->object();
        text = QStringLiteral("tab %1 of ").arg(iface->parent()->indexOfChild(iface));
    }
    text += object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("?");
    if (object && !object->objectName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(object->objectName());
    // A control without an object name is found by its parents' names.
    for (QObject* parent = object ? object->parent() : nullptr; parent; parent = parent->parent()) {
        if (!parent->objectName().isEmpty()) {
            text += QStringLiteral(" in \"%1\"").arg(parent->objectName());
            break;
        }
    }
    text += QStringLiteral(" [%1]").arg(RoleName(iface->role()));
    const auto* widget = qobject_cast<QWidget*>(object);
    if (widget && !widget->toolTip().isEmpty())
        text += QStringLiteral(" tip: %1").arg(widget->toolTip());
    const QString description = iface->text(QAccessible::Description);
    if (!description.isEmpty())
        text += QStringLiteral(" description: %1").arg(description);
    return text;
}

// Calls visit on each visible interactive control below root (root included). Hidden
// subtrees are skipped whole: a control on a hidden page is checked where it is shown.
void Walk(QWidget* root, const std::function<void(QAccessibleInterface*)>& visit)
{
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* iface, int depth) {
        if (!iface || !iface->isValid() || depth > 64)
            return;
        const auto* widget = qobject_cast<QWidget*>(iface->object());
        if (iface->state().invisible || (widget && !widget->isVisible()))
            return;
        if (IsInteractive(iface->role()))
            visit(iface);
        // The items of a view are its data, named by their text, and a combo box's list and
        // field are parts of the combo box: the view and the combo box are the controls.
        const QAccessible::Role role = iface->role();
        if (role == QAccessible::List || role == QAccessible::Table || role == QAccessible::Tree
            || role == QAccessible::ComboBox)
            return;
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(root), 0);
}

} // namespace

QStringList UnnamedControls(QWidget* root)
{
    QStringList unnamed;
    Walk(root, [&](QAccessibleInterface* iface) {
        if (iface->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << Describe(iface);
    });
    return unnamed;
}

QStringList UnfocusableControls(QWidget* root)
{
    QStringList unfocusable;
    Walk(root, [&](QAccessibleInterface* iface) {
        if (iface->role() == QAccessible::PageTab)
            return;
        const auto* widget = qobject_cast<QWidget*>(iface->object());
        if (widget && widget->focusPolicy() == Qt::NoFocus)
            unfocusable << Describe(iface);
    });
    return unfocusable;
}
