#pragma once

#include <QStringList>

class QWidget;

// Checks of what a screen reader and a keyboard user get from a window. Both walk the tree
// that Qt's accessibility interface exposes (the one assistive tools read), not the widget
// tree, and look only at visible interactive controls: buttons, check and radio boxes, combo
// boxes, text and spin fields, sliders, item views, tab bars and their tabs. Each entry is a
// readable description of one control: its class, object name, role and tool tip.

// Interactive controls whose accessible name is empty. Qt names a button after its text and a
// field after its QLabel buddy; an icon-only button or a field without a buddy needs
// setAccessibleName.
QStringList UnnamedControls(QWidget* root);

// Interactive controls that the keyboard cannot reach (focus policy Qt::NoFocus). A tab of a
// tab bar is reached through its bar and is not listed.
QStringList UnfocusableControls(QWidget* root);
