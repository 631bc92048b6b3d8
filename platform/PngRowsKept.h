#pragma once
// The band of decoded rows the PNG reader keeps of the last large picture
// drawn (PngCodec.cpp), so that the draws that follow over the same part
// decode it once.

#include <QtGlobal>

namespace plat {

// The PNG rows decoded so far in this process (tests).
qint64 PngRowsDecoded();
// Lets go of the rows kept, and of the last target kept (ReadResampled).
void ForgetKeptPngRows();

} // namespace plat
