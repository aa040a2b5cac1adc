#ifndef VINDEL_GUI_FONT_CACHE_H_INCLUDED
#define VINDEL_GUI_FONT_CACHE_H_INCLUDED

#include <path.h>

namespace irr
{
namespace gui
{
class IGUIEnvironment;
class IGUIFont;
} // namespace gui
} // namespace irr

//! Borrowed; the font the GUI environment's font cache holds under name (compared lower-cased, as
//! the cache does). Only when load is set and no such font is cached, the environment loads the
//! file of that name. None without an environment, or when nothing is cached and nothing loads.
irr::gui::IGUIFont* getVindelGUIFont(irr::gui::IGUIEnvironment* environment, const irr::io::path& name,
                                     bool load);

//! Gives the font cached under oldName the name newName; a font already cached under newName keeps
//! its place and the renamed one is let go of. False when nothing is cached under oldName. The
//! stock environment cannot rename a sprite bank: a bitmap font's bank keeps its file's name,
//! which nothing looks up again.
bool renameVindelGUIFont(irr::gui::IGUIEnvironment* environment, const irr::io::path& oldName,
                         const irr::io::path& newName);

#endif
