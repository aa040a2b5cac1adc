#ifndef C_VINDEL_WARNING_AND_ERROR_RECEIVER_H_INCLUDED
#define C_VINDEL_WARNING_AND_ERROR_RECEIVER_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrArray.h>
#include <irrString.h>

//! One collected entry; kind 2 is a script file embedded in the document (name and source).
struct CVindelWarningData
{
	irr::s32 code = 0;
	irr::s32 kind = 0;
	irr::core::stringc text;
	irr::core::stringc content;
};

//! Collects what the document reports while it loads, in the order it came.
class CVindelWarningAndErrorReceiver : public virtual irr::IReferenceCounted
{
public:
	enum { KIND_EMBEDDED_SCRIPT = 2 };

	//! A null text or content leaves that string empty.
	void add(irr::s32 code, irr::s32 kind, const irr::c8* text, const irr::c8* content);
	irr::s32 getCount() const { return irr::s32(Entries.size()); }
	//! Borrowed; none outside 0..count-1.
	const CVindelWarningData* getEntry(irr::s32 index) const;

private:
	irr::core::array<CVindelWarningData> Entries;
};

#endif
