// placeholder so the adapter layer has a translation unit
