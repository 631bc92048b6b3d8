#pragma once
// Program folders' status reporting: long operations call StatusMessage for
// each stage, ShowProgress in loops, CancelRequested where the loop may stop
// and HideStatus at the end. LogLine appends to the execution log.

#include <QString>

void StatusMessage(const QString& text);
void ShowProgress(double fraction);
bool CancelRequested();
void HideStatus();
void StatusMsgText(const QString& text);
void StatusMsgHide();
