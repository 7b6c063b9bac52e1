#pragma once

// Small modal dialog windows drawn with our own 2D drawing: labels, drop-down lists, check
// boxes and push buttons, and a blocking wait for the next use of a control.

#include "platform/types.h"

namespace brisko {

bool dialog_open(int left, int top, int width, int height, const char* title);
void dialog_close();
int dialog_add_label(int x, int y, int width, int height, const char* text);
int dialog_add_dropdown(int x, int y, int width, int height);
void dialog_dropdown_add(int control, const char* text);
int dialog_dropdown_selected(int control); // -1 none
void dialog_dropdown_select(int control, int index);
int dialog_add_checkbox(int x, int y, int width, int height, const char* text);
bool dialog_checkbox_checked(int control);
void dialog_checkbox_set(int control, bool checked);
int dialog_add_button(int x, int y, int width, int height, const char* text);

struct DialogEvent {
    bool closeRequested = false;
    int control = -1; // the control that was used
};
DialogEvent dialog_wait();

} // namespace brisko
