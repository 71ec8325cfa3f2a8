/*
 * Saves one root object to a string or file, and restores one. Each restore runs inside a creation
 * log. If reading throws, every object created so far is deleted before the exception is passed
 * on. On success the log forgets them and the graph belongs to the caller.
 */
#include "persist/RWGraphIO.h"

#include "persist/RWCreationLog.h"
#include "persist/RWpfstream.h"

#include <sstream>

namespace
{

    RWCollectable* restoreRoot(RWvistream& s)
    {
        RWCreationLog log;
        try
        {
            RWCollectable* root = RWCollectable::recursiveRestoreFrom(s, nullptr);
            log.release();
            return root;
        }
        catch (...)
        {
            // destroyAll also drops these objects from any enclosing log, so an outer log of the
            // caller will not delete them again.
            log.destroyAll();
            throw;
        }
    }

} // namespace

std::string rwSaveToString(const RWCollectable* root)
{
    std::ostringstream out;
    RWpostream s(out);
    s << root;
    return out.str();
}

bool rwSaveToFile(const std::string& path, const RWCollectable* root)
{
    RWpofstream s(path);
    if (!s.isOpen())
        return false;
    s << root;
    // The stream state is taken before close, and both the writes and the close must succeed.
    const bool written = s.good();
    return s.close() && written;
}

RWCollectable* rwRestoreFromString(const std::string& text)
{
    std::istringstream in(text);
    RWpistream s(in);
    return restoreRoot(s);
}

RWCollectable* rwRestoreFromFile(const std::string& path)
{
    RWpifstream s(path);
    // An unopenable file answers nil without throwing, as a nil root would.
    if (!s.isOpen())
        return nullptr;
    return restoreRoot(s);
}
