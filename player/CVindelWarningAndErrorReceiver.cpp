/*
 * Copies each report into an array entry and hands entries out by index.
 */
#include "player/CVindelWarningAndErrorReceiver.h"

using namespace irr;

void CVindelWarningAndErrorReceiver::add(s32 code, s32 kind, const c8* text, const c8* content)
{
	CVindelWarningData entry;
	entry.code = code;
	entry.kind = kind;
	if (text)
		entry.text = text;
	if (content)
		entry.content = content;
	Entries.push_back(entry);
}

const CVindelWarningData* CVindelWarningAndErrorReceiver::getEntry(s32 index) const
{
	if (index < 0 || index >= getCount())
		return nullptr;
	// Points into the array, so a later add can invalidate it.
	return &Entries[u32(index)];
}
