#ifndef I_SCRIPT_ENGINE_H_INCLUDED
#define I_SCRIPT_ENGINE_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrTypes.h>

namespace irr
{
class IrrlichtDevice;
namespace io { class IAttributes; class IReadFile; }
namespace scene { class ISceneManager; class ISceneNode; }
}

class IScriptEngine;
class CScriptArgumentValues;

//! A native script function of the player: reads its arguments from the engine and sets one result.
typedef void (*OrvScriptNativeHandler)(IScriptEngine* engine);

//! The JavaScript engine: one context and one global scope for the whole run.
class IScriptEngine : public virtual irr::IReferenceCounted
{
public:
	virtual void setSceneManager(irr::scene::ISceneManager* sceneManager) = 0;
	virtual irr::scene::ISceneManager* getSceneManager() = 0;
	virtual irr::IrrlichtDevice* getDevice() = 0;
	//! Runs code; errors go to the device log as "file:line:message".
	virtual bool executeCode(const irr::c8* code, const irr::c8* fileName) = 0;
	virtual bool executeCode(const irr::c8* code) = 0;
	virtual bool executeFile(irr::io::IReadFile* file) = 0;
	virtual bool executeFile(const irr::c8* path) = 0;
	//! Calls a global function; false when the call fails or no such function exists.
	virtual bool callFunction(const irr::c8* name) = 0;
	virtual bool callFunction(const irr::c8* name, irr::s32 value) = 0;
	virtual bool callFunction(const irr::c8* name, const irr::c8* text) = 0;
	//! A number and a string of exactly length bytes (zeros included).
	virtual bool callFunction(const irr::c8* name, irr::s32 value, const irr::c8* data, irr::s32 length) = 0;
	virtual bool registerFunction(OrvScriptNativeHandler handler, const irr::c8* name) = 0;
	//! Arguments of the running native as a new attribute list the caller drops.
	virtual irr::io::IAttributes* getArguments() = 0;
	virtual void setReturnValueVector3d(irr::f32 x, irr::f32 y, irr::f32 z) = 0;
	virtual void setReturnValueInt(irr::s32 value) = 0;
	virtual void setReturnValueBool(bool value) = 0;
	virtual void setReturnValueWideString(const wchar_t* text) = 0;
	virtual void setReturnValueString(const irr::c8* text) = 0;
	virtual void setReturnValueFloat(irr::f32 value) = 0;
	virtual void setReturnValueSceneNode(irr::scene::ISceneNode* node) = 0;
	//! 0 on the first call, then one more each call.
	virtual irr::s32 createUniqueId() = 0;
	//! The running native's arguments converted once into values, so that a native reads them
	//! without an attribute list; false, leaving values alone, when this engine hands arguments out
	//! only through getArguments.
	virtual bool getArgumentValues(CScriptArgumentValues& values) { return false; }
};

#endif
