/*
 * Holds four pieces of JavaScript source as string constants and runs three of them in an engine.
 * The script side keeps the callbacks in global arrays, while the natives ending in Impl receive
 * at most a number that stands for one. The vector class is left out of the run here.
 */
#include "scripting/ScriptPreludes.h"

#include "scripting/IScriptEngine.h"

// A missing first argument, undefined or null, gives the zero vector whatever the others are.
// normalize changes the object in place and leaves a zero vector alone: (3, 0, 4) has length 5 and
// becomes (0.6, 0, 0.8).
const irr::c8* const VECTOR3D_PRELUDE = R"JS(
function vector3d(_x, _y, _z)
{
	if (_x == null)
	{
		this.x = 0;
		this.y = 0;
		this.z = 0;
	}
	else
	{
		this.x = _x;
		this.y = _y;
		this.z = _z;
	}
}
vector3d.prototype.add = function(other)
{
	return new vector3d(this.x + other.x, this.y + other.y, this.z + other.z);
};
vector3d.prototype.substract = function(other)
{
	return new vector3d(this.x - other.x, this.y - other.y, this.z - other.z);
};
vector3d.prototype.getLength = function()
{
	return Math.sqrt(this.x * this.x + this.y * this.y + this.z * this.z);
};
vector3d.prototype.normalize = function()
{
	var length = this.getLength();
	if (length != 0)
	{
		var scale = 1 / length;
		this.x *= scale;
		this.y *= scale;
		this.z *= scale;
	}
};
vector3d.prototype.toString = function()
{
	return "(" + this.x + ", " + this.y + ", " + this.z + ")";
};
)JS";

// The loop reads the array's length again on every pass, so a function registered by a callback
// already runs in the same frame.
const irr::c8* const FRAME_EVENTS_PRELUDE = R"JS(
var orvRegisteredFunctionArray = new Array();
function orvRegisterOnFrameEvent(fobj)
{
	orvRegisteredFunctionArray.push(fobj);
}
function orvUnregisterOnFrameEvent(fobj)
{
	var index = orvRegisteredFunctionArray.indexOf(fobj);
	if (index != -1)
		orvRegisteredFunctionArray.splice(index, 1);
}
function orvInternalCallFrameEventFunctions()
{
	for (var i = 0; i < orvRegisteredFunctionArray.length; ++i)
		orvRegisteredFunctionArray[i]();
}
)JS";

// The record is removed before its callback runs, so a callback that throws cannot leave it
// behind to match again.
const irr::c8* const HTTP_REQUESTS_PRELUDE = R"JS(
var orvRegisteredHTTPCallbackArray = new Array();
function orvDoHTTPRequest(url, fobj)
{
	var id = orvDoHTTPRequestImpl(url);
	if (fobj != null)
		orvRegisteredHTTPCallbackArray.push({id: id, func: fobj});
	return id;
}
function orvDoHTTPRequestFinishImpl(id, data)
{
	for (var i = 0; i < orvRegisteredHTTPCallbackArray.length; ++i)
	{
		if (orvRegisteredHTTPCallbackArray[i].id == id)
		{
			var func = orvRegisteredHTTPCallbackArray[i].func;
			orvRegisteredHTTPCallbackArray.splice(i, 1);
			func(data);
			return;
		}
	}
}
)JS";

// The id is the callback's index, so the first one gets 0, and -1 stands for no callback. Entries
// are never removed, which keeps ids given out earlier valid.
const irr::c8* const MATERIALS_PRELUDE = R"JS(
var orvShaderCallbackArray = new Array();
function orvCreateMaterial(vertexShader, fragmentShader, baseMaterialType, shaderCallback)
{
	var id = -1;
	if (shaderCallback != null)
	{
		id = orvShaderCallbackArray.length;
		orvShaderCallbackArray[id] = shaderCallback;
	}
	return orvCreateMaterialImpl(vertexShader, fragmentShader, baseMaterialType, id);
}
function orvCallShaderCallbackImpl(idx)
{
	orvShaderCallbackArray[idx]();
}
)JS";

bool runPlayerScriptPreludes(IScriptEngine* engine)
{
	if (!engine)
		return false;
	// The call stands before "&& ran" below, so a failed prelude does not keep the later ones from
	// running; the result is true only when all three ran.
	bool ran = engine->executeCode(FRAME_EVENTS_PRELUDE, "orvFrameEvents");
	ran = engine->executeCode(HTTP_REQUESTS_PRELUDE, "orvHTTPRequests") && ran;
	return engine->executeCode(MATERIALS_PRELUDE, "orvMaterials") && ran;
}
