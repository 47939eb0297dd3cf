#!/usr/bin/env python3
"""Reference values of the concrete beam tests: a 0.30 x 0.50 section with
3 bars of 16 mm at 0.212 below the centre, 2 of 12 mm at 0.214 above it, and
stirrups of 8 mm every 0.20 m with two legs."""
import math

# Ultimate moment at N = 0 by strain compatibility: parabola-rectangle
# concrete (fcd = 0.85 fck / 1.5), elastic-plastic steel (fyd = 450 / 1.15)
# with its strain limited to 1 %; closed form for the unlimited case.

fcd=0.85*25/1.5e0*1e6; fyd=450e6/1.15; Es=200e9; b=0.30; h=0.50
ec2=0.002; ecu=0.0035
def sig_c(e):  # compression positive strain
    if e<=0: return 0
    if e<ec2: return fcd*(1-(1-e/ec2)**2)
    return fcd
def sig_s(e):
    return max(-fyd,min(fyd,Es*e))
def moment(bars, sag=True, esu=0.01, n=4000):
    # bars: (y, d_mm); sag: top compressed. y coordinate up, section -h/2..h/2
    if not sag: bars=[(-y,d) for y,d in bars]
    ytop=h/2
    ybot=min(y for y,d in bars)
    def state(x):
        # neutral axis depth x from top; pick failure mode
        # strain at depth z: eps = phi*(x - z) (compression positive)
        dmax=ytop-ybot
        phi_c=ecu/x
        phi_s=esu/(dmax-x) if dmax>x else 1e9
        phi=min(phi_c,phi_s)
        N=0; M=0
        dz=x/n
        for i in range(n):
            z=(i+0.5)*dz
            s=sig_c(phi*(x-z)); N+=s*b*dz; M+=s*b*dz*(ytop-z)
        for y,d in bars:
            z=ytop-y; A=math.pi*d*d/4e6
            e=phi*(x-z); s=sig_s(e)
            # subtract displaced concrete? EC2 simple: ignore
            N+=s*A; M+=s*A*y
        return N,M
    lo,hi=1e-4,h
    for _ in range(100):
        mid=(lo+hi)/2
        N,_=state(mid)
        if N>0: hi=mid
        else: lo=mid
    return state(mid)[1]/1e3, mid
bot=[(-0.212,16)]*3; top=[(0.214,12)]*2
print("bottom alone", moment(bot))
print("bottom alone no limit", moment(bot,esu=1e9))
print("both sag", moment(bot+top))
print("both hog", moment(bot+top,sag=False))
As=3*math.pi*16**2/4e6
x=As*fyd/(0.8095*b*fcd); print("closed form", As*fyd*(0.462-99/238*x)/1e3, x)

# Allowable stresses, cracked section, n = 15, and shear to EN 1992-1-1 6.2.3.
b=0.30;h=0.50;n=15;sc=9.75e6;ss=255e6
def Mres(bars):  # bars (depth from compressed top, d_mm)
    A=[(z,math.pi*d*d/4e6) for z,d in bars]
    # neutral axis x: b x^2/2 + sum n A (x - z)... with compressed bars (n)
    f=lambda x: b*x*x/2+sum(n*a*(x-z) for z,a in A)
    lo,hi=1e-6,h
    for _ in range(200):
        m=(lo+hi)/2
        if f(m)>0: hi=m
        else: lo=m
    x=m
    I=b*x**3/3+sum(n*a*(x-z)**2 for z,a in A)
    zs=max(z for z,a in A)
    Mc=sc*I/x; Ms=ss*I/(n*(zs-x))
    return min(Mc,Ms)/1e3,x,Mc/1e3,Ms/1e3
sag=[(0.462,16)]*3+[(0.036,12)]*2
hog=[(0.464,12)]*2+[(0.038,16)]*3
print(Mres(sag)); print(Mres(hog))
Asw=2*math.pi*64/4e6/0.2; d=0.462; z=0.9*d; fyd=450e6/1.15; fcd=0.85*25e6/1.5
print(Asw, Asw*z*fyd/1e3, 2.5*Asw*z*fyd/1e3, 0.3*z*0.54*fcd/(2.5+0.4)/1e3)
