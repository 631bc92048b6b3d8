~V
 VERS.  2.0 : version
 WRAP.  YES : wrapped
~W
 STRT.FT 1000 :
 STOP.FT 1001 :
 STEP.FT 1 :
 NULL. -999.25 :
~C
 DEPT.FT :
 A.  :
 B.  :
 C.  :
 D.  :
~A
 1000
 1 2
 3 4
 1001
 5 6
 7 -999.25
