// Handlers of the main window whose work belongs to the tone engine, the timers, the levels, the
// recorder and sequence player, the presets and the settings file. They do nothing yet.
#include "app/MainForm.h"

// Window life.
void TForm1::FormActivate() {}
void TForm1::FormCloseQuery(bool&) {}
void TForm1::FormClose() {}
void TForm1::FormDestroy() {}
void TForm1::AllocateAudio() {}
void TForm1::UpdateLevels() {}

// Tone selection and Start.
void TForm1::btnStartClick() {}
void TForm1::ButtonToneClick() {}
void TForm1::ButtonTone1750Click() {}
void TForm1::KeypadClick(int) {}
void TForm1::CtcssClick(int) {}
void TForm1::edtF1Change() {}

// Levels, channels, correction.
void TForm1::tkbLeftLevelChange() {}
void TForm1::tkbRightLevelChange() {}
void TForm1::chkLeftClick() {}
void TForm1::Timer1Timer() {}
void TForm1::SpinEditCorrectionChange() {}

// Tone length and spacing.
void TForm1::MMTimerDureeTimer() {}
void TForm1::MMTimerSpacingTimer() {}

// Recorder, sequence player, presets.
void TForm1::EditDTMFKeyPress(QChar&) {}
void TForm1::MenuReplaylastDTMFClick() {}
void TForm1::MenuClearLastSequenceClick() {}
void TForm1::BitBtnStopSequenceClick() {}
void TForm1::BitBtnStopSequenceMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {}
void TForm1::BitBtnStopSequenceMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {}
void TForm1::CheckBoxDTMFClick(int) {}
void TForm1::EditDTMFChange(int) {}
