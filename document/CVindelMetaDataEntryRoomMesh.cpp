/*
 * Holds a grid of cell bytes with its textures, mode, value and vector, and reads, writes and
 * copies them as one entry. readRecord and writeRecord go through the fields in the same order
 * without tags between them, so a change to one needs the same change to the other. Cells stays
 * Width * Height bytes long, and stored textures are held by reference through replaceTexture.
 */
#include "document/CVindelMetaDataEntryRoomMesh.h"

#include <ITexture.h>

#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

namespace
{
void replaceTexture(video::ITexture*& slot, video::ITexture* texture)
{
	if (texture == slot)
		return;
	if (texture)
		texture->grab();
	if (slot)
		slot->drop();
	slot = texture;
}
} // namespace

CVindelMetaDataEntryRoomMesh::CVindelMetaDataEntryRoomMesh()
    : Width(0), Height(0), Mode(0), Texture(nullptr), Value(1.5f), Vector(0.f, 0.f, 0.f)
{
	// Slots must be null before first use, since replaceTexture drops whatever a non-null slot
	// points to.
	for (u32 i = 0; i < TEXTURE_SLOTS; ++i)
		SlotTextures[i] = nullptr;
}

CVindelMetaDataEntryRoomMesh::~CVindelMetaDataEntryRoomMesh()
{
	for (u32 i = 0; i < TEXTURE_SLOTS; ++i)
		replaceTexture(SlotTextures[i], nullptr);
	replaceTexture(Texture, nullptr);
}

void CVindelMetaDataEntryRoomMesh::resizeCells(s32 width, s32 height)
{
	// An unchanged size keeps the cell contents; a real change clears them instead of moving them
	// over.
	if (width < 1 || height < 1 || (width == Width && height == Height))
		return;
	Width = width;
	Height = height;
	Cells.clear();
	Cells.set_used(u32(width) * u32(height));
	for (u32 i = 0; i < Cells.size(); ++i)
		Cells[i] = 0;
}

u8 CVindelMetaDataEntryRoomMesh::getCell(s32 x, s32 y) const
{
	if (x < 0 || y < 0 || x >= Width || y >= Height)
		return 0;
	// With Width 4, cell (1, 2) is byte 1 + 4 * 2 = 9.
	return Cells[u32(x + Width * y)];
}

void CVindelMetaDataEntryRoomMesh::setCell(s32 x, s32 y, u8 value)
{
	if (x < 0 || y < 0 || x >= Width || y >= Height)
		return;
	Cells[u32(x + Width * y)] = value;
}

video::ITexture* CVindelMetaDataEntryRoomMesh::getSlotTexture(u32 slot) const
{
	return slot < TEXTURE_SLOTS ? SlotTextures[slot] : nullptr;
}

void CVindelMetaDataEntryRoomMesh::setSlotTexture(u32 slot, video::ITexture* texture)
{
	if (slot == 0 || slot >= TEXTURE_SLOTS)
		return;
	replaceTexture(SlotTextures[slot], texture);
}

void CVindelMetaDataEntryRoomMesh::setMode(s32 mode)
{
	if (mode >= 0 && mode < MODE_COUNT)
		Mode = mode;
}

void CVindelMetaDataEntryRoomMesh::setTexture(video::ITexture* texture)
{
	replaceTexture(Texture, texture);
}

void CVindelMetaDataEntryRoomMesh::readCells(CVindelDeserializer* reader, s32 width, s32 height)
{
	if (width == 0 || height == 0)
		return;
	// Negative sizes or more cells than bytes left break the entry.
	if (width < 0 || height < 0)
	{
		reader->markChunkBroken();
		return;
	}
	// The check comes before resizeCells, so a count that fails it allocates nothing and leaves
	// the old grid.
	if (!reader->checkCount(width, u32(height)))
		return;
	resizeCells(width, height);
	if (width == Width && height == Height)
	{
		reader->readBytes(Cells.pointer(), Cells.size());
		return;
	}
	core::array<u8> discarded;
	discarded.set_used(u32(width) * u32(height));
	reader->readBytes(discarded.pointer(), discarded.size());
}

void CVindelMetaDataEntryRoomMesh::readRecord(CVindelDeserializer* reader)
{
	// The leading number is read and ignored; writeRecord puts 0 there.
	reader->readS32();
	const s32 width = reader->readS32();
	const s32 height = reader->readS32();
	readCells(reader, width, height);
	// The first reference was never used by the editor; it is read past.
	reader->readTexture();
	for (u32 i = 1; i < TEXTURE_SLOTS; ++i)
		setSlotTexture(i, reader->readTexture());
	setMode(reader->readS32());
	setTexture(reader->readTexture());
	Value = reader->readF32();
	Vector = reader->readVector3();
}

void CVindelMetaDataEntryRoomMesh::writeRecord(CVindelSerializer* writer)
{
	writer->writeS32(0);
	const bool hasCells = !Cells.empty();
	// Without cells both sizes go out as 0, and readCells then expects no cell bytes.
	writer->writeS32(hasCells ? Width : 0);
	writer->writeS32(hasCells ? Height : 0);
	if (hasCells)
		writer->writeBytes(Cells.const_pointer(), Cells.size());
	// Starts at slot 0, although it stays null, because readRecord reads a reference for it.
	for (u32 i = 0; i < TEXTURE_SLOTS; ++i)
		writer->writeTexture(SlotTextures[i]);
	writer->writeS32(Mode);
	writer->writeTexture(Texture);
	writer->writeF32(Value);
	writer->writeVector3(Vector);
}

IVindelMetaDataEntry* CVindelMetaDataEntryRoomMesh::createCopy()
{
	CVindelMetaDataEntryRoomMesh* copy = new CVindelMetaDataEntryRoomMesh();
	// An empty grid makes resizeCells return early with both sizes 0; the lengths still match, so
	// the copy stays empty.
	copy->resizeCells(Width, Height);
	if (copy->Cells.size() == Cells.size())
		copy->Cells = Cells;
	for (u32 i = 1; i < TEXTURE_SLOTS; ++i)
		copy->setSlotTexture(i, SlotTextures[i]);
	copy->Mode = Mode;
	copy->setTexture(Texture);
	copy->Value = Value;
	copy->Vector = Vector;
	return copy;
}
