/*
 * Gives the windows of registered classes an accessible interface that leaves out hidden child
 * controls, and announces changes of a control's name or description. listShownChildrenOnly
 * records a class name in windowClasses; shownChildrenFactory, which Qt asks when it needs an
 * interface, builds a ShownChildren for a recorded class. In a Qt built without accessibility,
 * only the setting of the two texts remains.
 */
#include "converter/window/windowaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace converter {

#if QT_CONFIG(accessibility)

namespace {

// A window's interface as Qt makes it for a plain widget, its children left
// out while they are hidden.
class ShownChildren final : public QAccessibleWidget
{
public:
    using QAccessibleWidget::QAccessibleWidget;

    // Count, child and index all go through shown(), so they number the children alike: with the
    // second of three hidden, the third has index 1.
    int childCount() const override { return int(shown().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const std::vector<QAccessibleInterface *> children = shown();
        return index >= 0 && index < int(children.size()) ? children[std::size_t(index)] : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        const std::vector<QAccessibleInterface *> children = shown();
        const auto found = std::find_if(children.begin(), children.end(), [child](QAccessibleInterface *c) {
            return c->object() == child->object();
        });
        return found == children.end() ? -1 : int(found - children.begin());
    }

private:
    // The children Qt lists for the widget, in its order, but those hidden.
    std::vector<QAccessibleInterface *> shown() const
    {
        std::vector<QAccessibleInterface *> children;
        // The base class is named explicitly here and below, since the overrides call shown() and
        // would recurse without end.
        const int all = QAccessibleWidget::childCount();
        for (int i = 0; i < all; ++i) {
            QAccessibleInterface *child = QAccessibleWidget::child(i);
            if (!child)
                continue;
            const auto *control = qobject_cast<const QWidget *>(child->object());
            // Visibility is asked relative to the window, so its controls are still listed while
            // the window itself is not on screen. Children that are not widgets stay in.
            if (!control || control->isVisibleTo(widget()))
                children.push_back(child);
        }
        return children;
    }
};

QStringList &windowClasses()
{
    static QStringList classes;
    return classes;
}

QAccessibleInterface *shownChildrenFactory(const QString &className, QObject *object)
{
    // Returning null leaves the object to Qt's other ways of finding an interface.
    if (!object || !object->isWidgetType() || !windowClasses().contains(className))
        return nullptr;
    return new ShownChildren(static_cast<QWidget *>(object));
}

} // namespace

void listShownChildrenOnly(const QMetaObject &windowClass)
{
    const QString name = QString::fromLatin1(windowClass.className());
    if (windowClasses().contains(name))
        return;
    // The list is empty only before the first class, so the factory is installed once; the name
    // must be added after this check.
    if (windowClasses().isEmpty())
        QAccessible::installFactory(&shownChildrenFactory);
    windowClasses() << name;
}

void setReadText(QWidget *control, const QString &name, const QString &description)
{
    if (control->accessibleName() != name) {
        control->setAccessibleName(name);
        // Sent after the new name is set, so a tool that asks in response reads the new one.
        QAccessibleEvent changed(control, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    if (control->accessibleDescription() != description) {
        control->setAccessibleDescription(description);
        QAccessibleEvent changed(control, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

#else

void listShownChildrenOnly(const QMetaObject &) {}

void setReadText(QWidget *control, const QString &name, const QString &description)
{
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
}

#endif

} // namespace converter
