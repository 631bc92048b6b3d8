#pragma once
// Base64 of pictures stored in design files. The encoder reads its input in
// chunks of 10944 bytes (192 groups of 57 bytes) and writes each full chunk as
// 192 lines of 76 characters, each followed by CR LF; the rest is written as
// 76-character lines separated by CR LF, ending without a line break. The
// decoder skips every character outside the alphabet (CR, LF, '=' ...) and
// accepts text without its '=' padding.

#include <QByteArray>

class QIODevice;

void Base64EncodeStream(QIODevice& input, QIODevice& output);
void Base64DecodeStream(QIODevice& input, QIODevice& output);

QByteArray Base64Encode(const QByteArray& data);
QByteArray Base64Decode(const QByteArray& text);
