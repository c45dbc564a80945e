// What the screens share: the mode line, the phase list, bold titles, and the header of a
// screen above its scrolled content.
#pragma once

#include <QString>

#include <span>
#include <string_view>

class QComboBox;
class QLabel;
class QScrollArea;
class QWidget;

namespace kelvaro::ui {

// The "Mode : " line at the top of a screen.
QLabel* modeLineLabel(QWidget* parent);

// The list of phases to choose from, with nothing chosen yet.
QComboBox* phaseListBox(std::span<const std::string_view> choices, QWidget* parent);

// Shows the phase chosen; the list is searched only when another one is.
void showChosenPhase(QComboBox& phaseList, const QString& phase);

QLabel* boldLabel(const QString& text, QWidget* parent);

// The note a screen with nothing to show says in its place: large, grey, centred, wrapped.
QLabel* emptyNoteLabel(QWidget* parent);

// The mode line and the phase list over the content, which scrolls and takes the rest.
QScrollArea* layOutUnderHeader(QWidget& screen, QLabel* modeLine, QComboBox* phaseList,
                               QWidget* content);

}  // namespace kelvaro::ui
