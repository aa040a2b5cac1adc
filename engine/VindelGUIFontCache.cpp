/*
 * Looks up, loads and renames fonts in the GUI environment's cache. Both functions learn whether a
 * name is cached by offering a placeholder font under it, so a lookup without load reads no file.
 */
#include "engine/VindelGUIFontCache.h"

#include <IGUIEnvironment.h>
#include <IGUIFont.h>

using namespace irr;

namespace
{
//! Stands in the cache for a moment to learn whether a name is taken: the stock environment adds a
//! font only under a free name and otherwise answers the one it holds.
class CCacheProbeFont : public gui::IGUIFont
{
public:
	void draw(const core::stringw&, const core::rect<s32>&, video::SColor, bool, bool,
	          const core::rect<s32>*) override
	{
	}
	core::dimension2d<u32> getDimension(const wchar_t*) const override
	{
		return core::dimension2d<u32>(0, 0);
	}
	s32 getCharacterFromPos(const wchar_t*, s32) const override { return -1; }
	void setKerningWidth(s32) override {}
	void setKerningHeight(s32) override {}
	s32 getKerningWidth(const wchar_t*, const wchar_t*) const override { return 0; }
	s32 getKerningHeight() const override { return 0; }
	void setInvisibleCharacters(const wchar_t*) override {}
};

gui::IGUIFont* findCachedFont(gui::IGUIEnvironment* environment, const io::path& name)
{
	CCacheProbeFont* probe = new CCacheProbeFont();
	gui::IGUIFont* cached = environment->addFont(name, probe);
	// Getting the probe back means the name was free and the probe now sits in the cache, so it
	// has to come out again before it can be handed out as a real font.
	if (cached == probe)
	{
		environment->removeFont(probe);
		cached = nullptr;
	}
	probe->drop();
	return cached;
}
} // namespace

gui::IGUIFont* getVindelGUIFont(gui::IGUIEnvironment* environment, const io::path& name, bool load)
{
	if (!environment || name.empty())
		return nullptr;
	gui::IGUIFont* cached = findCachedFont(environment, name);
	if (cached || !load)
		return cached;
	return environment->getFont(name);
}

bool renameVindelGUIFont(gui::IGUIEnvironment* environment, const io::path& oldName, const io::path& newName)
{
	gui::IGUIFont* font = getVindelGUIFont(environment, oldName, false);
	if (!font)
		return false;
	// Removing the font releases the cache's reference, which may be the last one; this one keeps
	// the font alive until it is added again.
	font->grab();
	environment->removeFont(font);
	// If newName is taken, the cache takes no new reference, and the drop below may delete the
	// renamed font; the result is still true.
	environment->addFont(newName, font);
	font->drop();
	return true;
}
