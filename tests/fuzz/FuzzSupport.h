#pragma once
// What every reader harness shares: one headless set-up per process (a
// temporary home, the pinned screen, a quiet responder and the settings
// pointing at copies of the shipped libraries), the input written to a file
// the reader opens by name, and compiled logs drawn page by page.
//
// A harness feeds its bytes through the same calls the programs make. The
// errors a reader raises to refuse a file (the ones its header names) are
// caught by FUZZ_REFUSED; anything else escapes and is a fault.

#include "compiledlog/FileObject.h"
#include "design/DesignTypes.h"
#include "foundation/LibraryError.h"
#include "foundation/NumberText.h"
#include "foundation/ProgramFolders.h"
#include "foundation/XmlNodes.h"
#include "platform/Bytes.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

// Sets the process up once; every harness calls it first.
void Init();
// The per-process work folder the inputs are written to.
QString WorkFolder();
// Writes the input to `name` in the work folder and returns its path.
QString WriteInput(const char* name, const std::uint8_t* data, std::size_t size);
// A file of the source tree (designs, pictures and data files the harnesses
// use beside their input), by its path from the top folder.
QString SourceFile(const char* path);
// Opens a compiled log and draws its first pages and its last page, each on
// a page bitmap at `dpi`: the viewer's path, bounded to `maxPages` pages.
void RenderLog(const QString& fileName, int maxPages, int dpi = 96);
// The longest log, in inches of paper at the compile scale, a harness
// compiles. Longer logs the program accepts (up to its own bound of
// kMaxLogInches) can take longer than the fuzzer's time-out in the
// sanitizer build without being faults.
constexpr double kFuzzLogInches = 2000;

// Compiles a data file with a design and draws the log it writes; a log
// longer than kFuzzLogInches is parsed and checked against the bounds only.
void CompileAndRender(const QString& dataFile, const QString& design, int maxPages);

} // namespace fuzz

// The errors readers raise to refuse a damaged file.
#define FUZZ_REFUSED                                                                                                   \
    catch (const ELibraryError&) {}                                                                                    \
    catch (const ESilentAbort&) {}                                                                                     \
    catch (const EXmlError&) {}                                                                                        \
    catch (const EDesignError&) {}                                                                                     \
    catch (const plat::FormatError&) {}                                                                                \
    catch (const FileAccessError&) {}                                                                                  \
    catch (const TIOError&) {}
