#ifndef C_SCRIPT_ARGUMENT_VALUES_H_INCLUDED
#define C_SCRIPT_ARGUMENT_VALUES_H_INCLUDED

#include <new>

#include "scripting/CScriptArgumentLists.h"

//! The converted arguments of one native call: on the stack for the usual few, on the heap beyond.
class CScriptArgumentValues
{
public:
	CScriptArgumentValues() = default;
	~CScriptArgumentValues() { release(); }
	CScriptArgumentValues(const CScriptArgumentValues&) = delete;
	CScriptArgumentValues& operator=(const CScriptArgumentValues&) = delete;

	//! Makes room for count default values, dropping any held before.
	void reset(irr::u32 count)
	{
		release();
		Values = count > LOCAL_COUNT ? new SScriptArgument[count] : reinterpret_cast<SScriptArgument*>(Local);
		if (count <= LOCAL_COUNT)
			for (irr::u32 i = 0; i < count; ++i)
				new (&Values[i]) SScriptArgument();
		Count = count;
	}

	irr::u32 count() const { return Count; }
	SScriptArgument& operator[](irr::u32 index) { return Values[index]; }
	const SScriptArgument& operator[](irr::u32 index) const { return Values[index]; }
	const SScriptArgument* values() const { return Values; }

private:
	enum
	{
		LOCAL_COUNT = 8
	};

	void release()
	{
		if (Count > LOCAL_COUNT)
			delete[] Values;
		else
			for (irr::u32 i = 0; i < Count; ++i)
				Values[i].~SScriptArgument();
		Count = 0;
		Values = nullptr;
	}

	irr::u32 Count = 0;
	SScriptArgument* Values = nullptr;
	alignas(SScriptArgument) unsigned char Local[LOCAL_COUNT * sizeof(SScriptArgument)];
};

#endif
