# The source folders from the bottom layer to the top. Each folder's library links only
# folders before it in this list, and its sources include only from those (and itself);
# cmake/LayerCheck.cmake fails the test run when an include reaches up.
set(TAVO_LAYERS resources engine effects processor standalone widgets presetimport notifications editor targets)
