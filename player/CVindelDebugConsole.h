#ifndef C_VINDEL_DEBUG_CONSOLE_H_INCLUDED
#define C_VINDEL_DEBUG_CONSOLE_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrTypes.h>
#include <dimension2d.h>
#include <cstdio>

namespace irr { namespace gui { class IGUIEnvironment; class IGUIListBox; } }

//! The small list of log lines in a corner of the window, shown from its first line on.
class CVindelDebugConsole : public virtual irr::IReferenceCounted
{
public:
	enum { MAX_LINES = 31, DUPLICATE_WINDOW = 10, MAX_WIDTH = 400, MAX_HEIGHT = 150 };

	//! Adds the list box for a window of the given size; in headset mode its right edge lies at
	//! the middle of the window.
	CVindelDebugConsole(irr::gui::IGUIEnvironment* environment, const irr::core::dimension2du& windowSize,
		bool headsetMode, FILE* echoTarget);
	~CVindelDebugConsole() override;

	//! Appends a line; without duplicates, a text equal to one of the last ten lines is dropped.
	void addLine(const wchar_t* text, bool allowDuplicates);

	//! Borrowed.
	irr::gui::IGUIListBox* getListBox() const { return ListBox; }

private:
	bool isRecentLine(const wchar_t* text) const;

	irr::gui::IGUIListBox* ListBox;
	FILE* EchoTarget;
};

#endif
